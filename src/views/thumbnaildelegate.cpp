#include "views/thumbnaildelegate.h"

#include "views/picturelistmodel.h"
#include "views/thumbnailloader.h"

#include <QApplication>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

ThumbnailDelegate::ThumbnailDelegate(ThumbnailLoader &loader, QObject *parent)
    : QStyledItemDelegate(parent), m_loader(loader)
{
}

QFont ThumbnailDelegate::cellFont()
{
    // A cell is as wide as a thumbnail (100 pixels by default): the texts
    // under it take a smaller font than the window's, as file managers do,
    // so that a saved name's distinguishing start and its ending both fit.
    QFont font = QApplication::font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.85));
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(8, font.pixelSize() * 85 / 100));
    return font;
}

int ThumbnailDelegate::lineHeight() const
{
    return QFontMetrics(cellFont()).height() + 2;
}

QSize ThumbnailDelegate::cellSize() const
{
    return QSize(m_thumb.width(), m_thumb.height() + 2 * lineHeight());
}

QRect ThumbnailDelegate::pictureBox(const QRect &cell) const
{
    return QRect(cell.left() + 1, cell.top() + UpperGap, std::max(1, m_thumb.width() - 2),
                 std::max(1, m_thumb.height() - UpperGap - BottomGap));
}

QRect ThumbnailDelegate::checkRect(const QPoint &cell) const
{
    return QRect(cell.x(), cell.y() + m_thumb.height() - BottomGap, CheckSize, CheckSize);
}

bool ThumbnailDelegate::inCheckSquare(const QPoint &cell, const QPoint &at) const
{
    const int top = cell.y() + m_thumb.height() - BottomGap;
    return at.x() > cell.x() && at.x() < cell.x() + 15 && at.y() > top && at.y() < top + 15;
}

QString ThumbnailDelegate::caption(const QString &name, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const QChar ellipsis(0x2026);
    // A saved name's time stamp is the same for a whole run and tells no
    // two cells apart: it is what the one cut takes out first.
    static const QRegularExpression stamped(
        QStringLiteral("^(.+?)_\\d\\d-\\d\\d-\\d{4}_\\d\\d-\\d\\d-\\d\\d(\\.?\\w{0,5})$"));
    QString start;
    QString ending;
    if (const QRegularExpressionMatch m = stamped.match(name); m.hasMatch()) {
        start = m.captured(1) + ellipsis;
        ending = m.captured(2);
    } else {
        // A short ending after the last dot ("png", "webp"); a query or a
        // long tail after a dot is no ending.
        const qsizetype dot = name.lastIndexOf(u'.');
        const qsizetype endingLength = dot < 0 ? 0 : name.size() - dot;
        const bool hasEnding =
            dot > 0 && endingLength >= 2 && endingLength <= 6 &&
            std::all_of(name.cbegin() + dot + 1, name.cend(), [](QChar c) { return c.isLetterOrNumber(); });
        start = hasEnding ? name.left(dot) : name;
        ending = hasEnding ? name.mid(dot) : QString();
    }
    const int room = width - metrics.horizontalAdvance(ending);
    if (room <= metrics.horizontalAdvance(QStringLiteral("x") + ellipsis))
        return metrics.elidedText(name, Qt::ElideRight, width);
    // Cut at the end of the start, which keeps one ellipsis in all cases.
    return metrics.elidedText(start, Qt::ElideRight, room) + ending;
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return cellSize();
}

void ThumbnailDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const QRect cell(option.rect.topLeft(), cellSize());
    const QPalette &pal = option.palette;
    painter->save();
    painter->setFont(cellFont());
    painter->fillRect(cell, pal.color(QPalette::Base));
    const bool selected = option.state & QStyle::State_Selected;

    const QRect box = pictureBox(cell);
    const QString path = index.data(PictureListModel::PathRole).toString();
    // A header that reads may still hide picture data that does not.
    const QString problem = index.data(PictureListModel::RecognisedRole).toBool()
                                ? m_loader.problem(path, box.size())
                                : index.data(PictureListModel::ProblemRole).toString();
    if (problem.isEmpty()) {
        const QImage image = m_loader.image(path, box.size());
        if (!image.isNull()) {
            QRect target(QPoint(), image.size());
            target.moveCenter(box.center());
            painter->drawImage(target, image);
        }
    } else {
        // A placeholder that says why, not an empty cell that looks unloaded.
        const QRect mark = box.adjusted(6, 6, -6, -6);
        painter->setPen(QPen(pal.color(QPalette::Mid), 1, Qt::DashLine));
        painter->setBrush(pal.color(QPalette::AlternateBase));
        painter->drawRect(mark);
        painter->setPen(pal.color(QPalette::PlaceholderText));
        painter->drawText(mark.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, problem);
        painter->setBrush(Qt::NoBrush);
    }

    const int line = lineHeight();
    // The check square sits at the left of the size text's line: the text
    // keeps clear of it, so the width's first digit stays readable.
    const int checkRoom = index.data(Qt::CheckStateRole).isValid() ? 17 : 0;
    const QRect infoRect(cell.left() + checkRoom, cell.top() + m_thumb.height(), cell.width() - checkRoom,
                         line);
    const QRect bottomRect(cell.left(), cell.top() + m_thumb.height() + line, cell.width(), line);
    // A cell narrower than its size text (small thumbnails, a wide font)
    // cuts it in the middle.
    const auto fitted = [painter](const QString &text, const QRect &room) {
        return painter->fontMetrics().elidedText(text, Qt::ElideMiddle, room.width() - 2);
    };
    painter->setPen(pal.color(QPalette::Text));
    painter->drawText(infoRect, Qt::AlignHCenter | Qt::AlignVCenter,
                      fitted(index.data(PictureListModel::InfoTextRole).toString(), infoRect));
    painter->fillRect(bottomRect, bottomTextBackground());
    painter->setPen(Qt::black);
    painter->drawText(bottomRect, Qt::AlignHCenter | Qt::AlignVCenter,
                      caption(index.data(PictureListModel::BottomTextRole).toString(), painter->fontMetrics(),
                              bottomRect.width() - 2));

    if (index.data(Qt::CheckStateRole).isValid()) {
        const QRect check = checkRect(cell.topLeft());
        painter->fillRect(check, Qt::white);
        painter->setPen(QPen(Qt::black, 1));
        painter->drawRect(check.adjusted(1, 1, -2, -2));
        if (index.data(PictureListModel::TickedRole).toBool()) {
            painter->setPen(QPen(Qt::black, 2));
            const QPointF a(check.left() + 4, check.top() + 8);
            const QPointF b(check.left() + 7, check.top() + 11);
            const QPointF c(check.left() + 12, check.top() + 4);
            painter->drawPolyline(QList<QPointF>{a, b, c});
        }
    }

    // The cell border, and the wide selection frame in the caption colour.
    painter->setPen(QPen(pal.color(QPalette::Mid), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(cell.adjusted(0, 0, -1, -1));
    if (selected) {
        painter->setPen(QPen(pal.color(QPalette::Highlight), 3));
        painter->drawRect(cell.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}
