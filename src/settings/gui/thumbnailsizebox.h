#pragma once

#include <QObject>

class QFrame;
class QGroupBox;
class QSlider;

// The Options dialog's "Thumbnail Size" group: a slider for the width above a
// preview, one for the height beside it, and the size in the group's title.
// The preview is the size of a thumbnail cell, a little larger when the size
// was set by a slider than when the dialog opened, as it always was.
class ThumbnailSizeBox : public QObject
{
    Q_OBJECT
public:
    // Builds into `group`, whose layout is a QGridLayout.
    explicit ThumbnailSizeBox(QGroupBox *group);

    void setSize(int width, int height);
    int width() const;
    int height() const;

    // The preview's size for a thumbnail size, at opening and after a slider moved.
    static int previewWidth(int tw, bool moved);
    static int previewHeight(int th, bool moved);

private:
    void showCaption();
    void placePreview(int width, int height);

    QGroupBox *m_group;
    QSlider *m_widthSlider = nullptr;
    QSlider *m_heightSlider = nullptr;
    QFrame *m_previewFrame = nullptr;
    QFrame *m_preview = nullptr;
};
