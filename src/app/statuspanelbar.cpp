/*
 * Lays out twelve panels from left to right by summing their widths, paints their bevels and texts
 * itself, and places eight SlotGauge children over panels 2 to 9. A text change does not repaint
 * at once: it asks the RepaintPacer, which the gauges are also handed, and flushPaint makes the
 * pending paints happen now. Tool tips are chosen per panel in event(), and the gauges are placed
 * again on every resize.
 */
#include "app/statuspanelbar.h"

#include "app/repaintpacer.h"
#include "app/slotgauge.h"
#include "widgets/appicons.h"

#include <QHelpEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOption>
#include <QToolTip>

namespace {
// Pixel widths indexed by panel: panels 2 to 9 carry the gauges, 10 is the speed and 11 the times.
constexpr int Widths[StatusPanelBar::PanelCount] = {150, 138, 30, 30, 30, 30, 30, 30, 30, 30, 50, 50};
// Inset that leaves visible space between neighbouring panels and around the gauges' panels.
constexpr int Gap = 2;
} // namespace

StatusPanelBar::StatusPanelBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setMinimumHeight(22);
    setSizeGripEnabled(true);
    m_pacer = new RepaintPacer(40, this);
    for (int i = 0; i < PanelCount; ++i) {
        m_widths << Widths[i];
        m_texts << QString();
    }
    // The widths were chosen for a narrow 8-point font; where the desktop's
    // font is wider, the status and speed panels grow so that their longest
    // texts are read whole, and everything to their right moves along.
    const QFontMetrics metrics = fontMetrics();
    // std::max keeps the fixed width as the minimum: a wider font grows the panel, a narrower one
    // never shrinks it.
    m_widths[0] =
        std::max(Widths[0], 28 + metrics.horizontalAdvance(QStringLiteral("Thread8 Start to connect..")));
    m_widths[10] = std::max(Widths[10], 8 + metrics.horizontalAdvance(QStringLiteral("99999 k/s")));
    m_statusPicture = AppIcons::statusIcon(0);
    for (int slot = 1; slot <= GaugeCount; ++slot) {
        auto *g = new SlotGauge(m_pacer, this);
        g->setObjectName(QStringLiteral("Gauge%1").arg(slot));
        g->setColor(GaugeColor::Blue);
        g->hide();
        // Slots count from 1, so slot k is stored at index k - 1.
        m_gauges[size_t(slot - 1)] = g;
    }
    // Placed once here because no resize may come before the first show; resizeEvent repeats it.
    placeGauges();
}

int StatusPanelBar::panelWidth(int panel) const
{
    // An out-of-range panel reads as width 0 instead of reaching m_widths.at.
    return panel >= 0 && panel < PanelCount ? m_widths.at(panel) : 0;
}

QRect StatusPanelBar::panelRect(int panel) const
{
    int left = 0;
    // left is the sum of the earlier widths: with the default widths, panel 2 starts at 150 + 138
    // = 288. panel must lie in 0 to PanelCount - 1, since m_widths.at is used.
    for (int i = 0; i < panel; ++i)
        left += m_widths.at(i);
    // The last panel reaches the right edge, so the times are never cut short
    // while there is room.
    const int width =
        panel == PanelCount - 1 ? std::max(m_widths.at(panel), this->width() - left) : m_widths.at(panel);
    // Each rect is inset by Gap at top and bottom and loses Gap at its right end, which forms the
    // space between panels.
    return QRect(left, Gap, width - Gap, height() - 2 * Gap);
}

void StatusPanelBar::setPanelText(int panel, const QString &text)
{
    // An unchanged text requests no repaint.
    if (panel < 0 || panel >= PanelCount || m_texts.at(panel) == text)
        return;
    m_texts[panel] = text;
    m_pacer->request(this);
}

void StatusPanelBar::setStatus(int icon, const QString &text)
{
    // The icon is fetched only when its number changes; the text repaint and statusChanged happen
    // on every call, even with the same values.
    if (icon != m_statusIcon) {
        m_statusIcon = icon;
        m_statusPicture = AppIcons::statusIcon(icon);
    }
    m_texts[0] = text;
    m_pacer->request(this);
    Q_EMIT statusChanged(icon, text);
}

QString StatusPanelBar::panelToolTip(int panel) const
{
    switch (panel) {
    case 0:
        return m_texts.at(0);
    case 1: {
        // "634:13->60:2" reads "634 pages waiting : 13 pictures waiting -> 60 saved : 2 failed";
        // any other text gets the general legend.
        static const QRegularExpression counters(QStringLiteral("^(\\d+):(\\d+)->(\\d+):(\\d+)$"));
        const QRegularExpressionMatch m = counters.match(m_texts.at(1));
        if (!m.hasMatch())
            return QStringLiteral("pages waiting : pictures waiting -> saved : failed");
        return QStringLiteral("%1 pages waiting : %2 pictures waiting -> %3 saved : %4 failed")
            .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
    }
    case 10:
        return QStringLiteral("Download speed");
    // PanelCount - 1 is 11, the last panel, which holds the times.
    case PanelCount - 1:
        return QStringLiteral("Time spent / time left");
    default:
        return {};
    }
}

bool StatusPanelBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // The gauges have tips of their own; the panels get theirs here.
        const auto *help = static_cast<QHelpEvent *>(event);
        for (int panel = 0; panel < PanelCount; ++panel) {
            if (!panelRect(panel).contains(help->pos()))
                continue;
            const QString tip = panelToolTip(panel);
            // A panel with no tip ends the search like a point outside all panels.
            if (tip.isEmpty())
                break;
            QToolTip::showText(help->globalPos(), tip, this, panelRect(panel));
            return true;
        }
        // Any tip already shown is hidden and the event is marked ignored, yet true is returned,
        // so QStatusBar does not see it.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QStatusBar::event(event);
}

void StatusPanelBar::flushPaint()
{
    m_pacer->flush();
}

SlotGauge *StatusPanelBar::gauge(int slot) const
{
    return slot >= 1 && slot <= GaugeCount ? m_gauges[size_t(slot - 1)] : nullptr;
}

QRect StatusPanelBar::gaugeGeometry(int slot) const
{
    // Gauge k sits 4 pixels into panel k + 1, 6 pixels narrower than it.
    int left = m_widths.at(0) + m_widths.at(1) + 4;
    for (int k = 2; k <= slot; ++k)
        left += m_widths.at(k);
    // The height is at least 1, so a very short bar still gives the gauge a non-empty rect.
    return QRect(left, 4, m_widths.at(slot + 1) - 6, std::max(height() - 6, 1));
}

void StatusPanelBar::placeGauges()
{
    for (int slot = 1; slot <= GaugeCount; ++slot)
        m_gauges[size_t(slot - 1)]->setGeometry(gaugeGeometry(slot));
}

void StatusPanelBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    placeGauges();
}

void StatusPanelBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette pal = palette();
    for (int i = 0; i < PanelCount; ++i) {
        const QRect r = panelRect(i);
        // A lowered bevel, as status panels look.
        painter.setPen(pal.color(QPalette::Mid));
        // Mid on the top and left edges and Light on the bottom and right make the panel look
        // sunken.
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
    const QRect status = panelRect(0);
    // The icon is at most 16 pixels, smaller in a shorter panel, and centred vertically.
    const int iconSide = std::min(16, status.height() - 2);
    m_statusPicture.paint(&painter, QRect(status.left() + 2, status.top() + (status.height() - iconSide) / 2,
                                          iconSide, iconSide));
    painter.setPen(Qt::black);
    // The text starts 20 pixels in, past the icon, and is always black, while the other panels use
    // the palette's window text.
    painter.drawText(QRect(status.left() + 20, status.top(), status.width() - 21, status.height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_texts.at(0));
    painter.setPen(pal.color(QPalette::WindowText));
    for (int i = 1; i < PanelCount; ++i) {
        // Empty panels are skipped, so a gauge's panel with no text only shows its bevel beneath
        // the gauge.
        if (m_texts.at(i).isEmpty())
            continue;
        const QRect r = panelRect(i).adjusted(3, 0, -2, 0);
        painter.drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_texts.at(i));
    }
}
