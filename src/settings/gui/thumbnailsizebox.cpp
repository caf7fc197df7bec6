/*
 * Fills a group box with two sliders and a framed preview rectangle that stands for a thumbnail
 * cell, and keeps the group's title showing the chosen size. The slider values are the only stored
 * state; width() and height() just read them. setSize() sizes the preview with the opening scale.
 * Each later slider move rescales only its own side with the moved scale and keeps the other
 * side's current pixel size.
 */
#include "settings/gui/thumbnailsizebox.h"

#include "settings/settings.h"
#include "settings/settingtable.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QSlider>

namespace {

// The fixed size of the outer frame, in which the preview is centred.
constexpr int PreviewFrameWidth = 201;
constexpr int PreviewFrameHeight = 153;

} // namespace

ThumbnailSizeBox::ThumbnailSizeBox(QGroupBox *group) : QObject(group), m_group(group)
{
    // The group's layout must be a QGridLayout, since otherwise the cast yields null.
    auto *grid = qobject_cast<QGridLayout *>(group->layout());
    m_previewFrame = new QFrame(group);
    m_previewFrame->setObjectName(QStringLiteral("Panel1"));
    m_previewFrame->setFixedSize(PreviewFrameWidth, PreviewFrameHeight);
    m_previewFrame->setFrameShape(QFrame::StyledPanel);
    m_preview = new QFrame(m_previewFrame);
    m_preview->setObjectName(QStringLiteral("Panel2"));
    m_preview->setFrameShape(QFrame::Box);
    m_preview->setAutoFillBackground(true);
    m_preview->setBackgroundRole(QPalette::Base);
    m_widthSlider = new QSlider(Qt::Horizontal, group);
    m_widthSlider->setObjectName(QStringLiteral("TrackBar1"));
    m_heightSlider = new QSlider(Qt::Vertical, group);
    m_heightSlider->setObjectName(QStringLiteral("TrackBar3"));
    // One slider each for the width and the height, over what the settings offer.
    const SettingRow *width = SettingTable::find(&Settings::tw);
    const SettingRow *height = SettingTable::find(&Settings::th);
    // The ranges come from the setting table's rows for tw and th, so setValue clamps any size
    // outside them.
    m_widthSlider->setRange(width->min, width->max);
    m_heightSlider->setRange(height->min, height->max);
    // The vertical slider grows downwards, as the preview does.
    m_heightSlider->setInvertedAppearance(true);
    grid->addWidget(m_widthSlider, 0, 0);
    grid->addWidget(m_previewFrame, 1, 0);
    grid->addWidget(m_heightSlider, 1, 1);
    grid->setColumnStretch(1, 0);
    // Column 2 takes the spare width, so the sliders and the preview keep their natural sizes.
    grid->setColumnStretch(2, 1);

    connect(m_widthSlider, &QSlider::valueChanged, this, [this](int value) {
        showCaption();
        placePreview(previewWidth(value, true), m_preview->height());
    });
    connect(m_heightSlider, &QSlider::valueChanged, this, [this](int value) {
        showCaption();
        placePreview(m_preview->width(), previewHeight(value, true));
    });
}

void ThumbnailSizeBox::setSize(int width, int height)
{
    m_widthSlider->setValue(width);
    m_heightSlider->setValue(height);
    showCaption();
    // valueChanged fires only when a value actually changes and uses the moved scale, so the
    // preview is placed again here with the opening scale.
    placePreview(previewWidth(m_widthSlider->value(), false), previewHeight(m_heightSlider->value(), false));
}

int ThumbnailSizeBox::width() const
{
    return m_widthSlider->value();
}

int ThumbnailSizeBox::height() const
{
    return m_heightSlider->value();
}

int ThumbnailSizeBox::previewWidth(int tw, bool moved)
{
    // For tw = 100, the opening width is 60/130 × 144 + 81 = 147.46, which int() truncates to 147;
    // after a move it is 60/130 × 110 + 81, giving 131.
    return int((tw - 40) / 130.0 * (moved ? 110 : 144) + 81);
}

int ThumbnailSizeBox::previewHeight(int th, bool moved)
{
    // For th = 100, the opening height is 60/130 × 80 + 73 = 109.9, giving 109; after a move it is
    // 60/130 × 75 + 73, giving 107.
    return int((th - 40) / 130.0 * (moved ? 75 : 80) + 73);
}

void ThumbnailSizeBox::showCaption()
{
    m_group->setTitle(
        QStringLiteral(" Thumbnail Size:%1*%2").arg(m_widthSlider->value()).arg(m_heightSlider->value()));
}

void ThumbnailSizeBox::placePreview(int width, int height)
{
    // The spare room is halved, with integer division, to centre the preview: a 147 by 109 preview
    // sits at (27, 22) in the 201 by 153 frame.
    m_preview->setGeometry((PreviewFrameWidth - width) / 2, (PreviewFrameHeight - height) / 2, width, height);
}
