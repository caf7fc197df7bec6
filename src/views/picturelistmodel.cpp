/*
 * Holds one page of picture rows for the grid and the detail list as a seven-column table. Each
 * row's info text and problem are worked out once, from the file's header, when the row goes in.
 * Views read the rows through the standard roles and the model's own roles; ticks appear only
 * while check boxes are on. Ticks change through setTicked or setData, and only setData emits
 * tickToggled. A drag carries one row number for the history tree plus the files' URLs.
 */
#include "views/picturelistmodel.h"

#include "html/urlinfo.h"
#include "store/gui/historytreeview.h"
#include "views/picturereader.h"

#include <QApplication>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QUrl>

namespace {

// Indexed by column, in the same order that data and headerData use.
const char *const Titles[] = {"Original Name", "Web Directory", "Picture Name", "Disk Directory",
                              "Size",          "Width",         "Height"};

// A small badge per picture type; the list has no other picture of a row.
QIcon typeIcon(const QColor &colour, QChar letter)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(150));
    // The half-pixel offset puts the one-pixel border on whole pixels, so antialiasing keeps it
    // sharp.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(letter));
    return QIcon(pixmap);
}

} // namespace

PictureListModel::PictureListModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The index order is fixed as data's DecorationRole reads it: 0 for JPEG and any unlisted
    // type, 1 GIF, 2 PNG, 3 WebP, 4 AVIF.
    m_typeIcons[0] = typeIcon(QColor(0x3a, 0x7b, 0xc8), u'J');
    m_typeIcons[1] = typeIcon(QColor(0x2e, 0x9d, 0x5b), u'G');
    m_typeIcons[2] = typeIcon(QColor(0xc8, 0x6a, 0x1e), u'P');
    m_typeIcons[3] = typeIcon(QColor(0x7b, 0x4f, 0xb0), u'W');
    m_typeIcons[4] = typeIcon(QColor(0x8a, 0x8a, 0x8a), u'A');
}

QString PictureListModel::columnTitle(int column)
{
    // A column outside 0 to 6 gives an empty title rather than reading past Titles.
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(Titles[column]) : QString();
}

QString PictureListModel::infoText(const QString &path, bool *recognised)
{
    return infoText(PictureReader::header(path), recognised);
}

QString PictureListModel::infoText(const PictureReader::Header &header, bool *recognised)
{
    *recognised = header.ok();
    if (!header.ok())
        return QStringLiteral("0 x0 b");
    // A 640 by 480 header at 24 bits gives "640x480x24b"; a failed header gives "0 x0 b" with
    // recognised false.
    return QStringLiteral("%1x%2x%3b")
        .arg(header.size.width())
        .arg(header.size.height())
        .arg(header.bitsPerPixel);
}

PictureListModel::Entry PictureListModel::entryFor(const PictureRow &row)
{
    Entry e;
    e.row = row;
    // The header only: nothing is decoded on the GUI thread.
    const PictureReader::Header header = PictureReader::header(row.path());
    e.info = infoText(header, &e.recognised);
    // The header's short problem text, served as ProblemRole.
    e.problem = header.brief;
    return e;
}

void PictureListModel::setRows(const QList<PictureRow> &rows)
{
    // Each row reads its file's header here, so setting a page costs one header read per row;
    // views drop their selection on the reset.
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (const PictureRow &row : rows)
        m_rows << entryFor(row);
    endResetModel();
}

void PictureListModel::appendRow(const PictureRow &row)
{
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows << entryFor(row);
    endInsertRows();
}

void PictureListModel::removeRowAt(int row)
{
    // An out-of-range row is ignored, with no signals.
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

QStringList PictureListModel::paths() const
{
    QStringList out;
    for (const Entry &e : m_rows)
        out << e.row.path();
    return out;
}

void PictureListModel::setCheckBoxes(bool on)
{
    // Setting the same state again emits nothing; otherwise column 0 of every row is refreshed,
    // for all roles.
    if (m_checkBoxes == on)
        return;
    m_checkBoxes = on;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void PictureListModel::setTicked(int row, bool ticked)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Stored as 1 or 0; anywhere a tick is read, any value other than 1 counts as unticked.
    m_rows[row].row.Checked = ticked ? 1 : 0;
    // Only CheckStateRole and TickedRole are announced; it does not emit tickToggled.
    Q_EMIT dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole, TickedRole});
}

void PictureListModel::setHeaderOrder(int column, Qt::SortOrder order)
{
    // Only one column carries the arrow; a column outside 0 to 6, such as -1, shows none. The
    // whole header is refreshed, so the previous column loses its arrow.
    m_orderColumn = column;
    m_order = order;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int PictureListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PictureListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PictureListModel::data(const QModelIndex &index, int role) const
{
    // A row beyond the end gives an empty value rather than reading past the list.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Entry &e = m_rows.at(index.row());
    const PictureRow &r = e.row;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return r.OriginalName;
        case 1:
            return r.WebDirectory;
        case 2:
            return r.PictureName;
        case 3:
            return r.DiskDirectory;
        case 4:
            return QString::number(r.Size);
        case 5:
            return QString::number(r.Width);
        case 6:
            return QString::number(r.Height);
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (index.column() != 0)
            return {};
        // Every Type except GIF, PNG, WebP and AVIF gets the 'J' badge.
        switch (r.Type) {
        case ClassGif:
            return m_typeIcons[1];
        case ClassPng:
            return m_typeIcons[2];
        case ClassWebp:
            return m_typeIcons[3];
        case ClassAvif:
            return m_typeIcons[4];
        default:
            return m_typeIcons[0];
        }
    case Qt::TextAlignmentRole:
        // Column 1, Web Directory, is right-aligned, matching headerData.
        return index.column() == 1 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        if (!m_checkBoxes || index.column() != 0)
            return {};
        return r.Checked == 1 ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
        return r.path();
    case PathRole:
        return r.path();
    case BottomTextRole:
        // Whole: the cell cuts it once, to its own width.
        return r.PictureName;
    case InfoTextRole:
        return e.info;
    case RecognisedRole:
        return e.recognised;
    case TickedRole:
        return r.Checked == 1;
    case ProblemRole:
        return e.problem;
    default:
        return {};
    }
}

bool PictureListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only check-state edits are taken, and only while boxes are shown. Setting the same value
    // still emits both signals.
    if (role != Qt::CheckStateRole || !m_checkBoxes || !index.isValid() || index.row() >= m_rows.size())
        return false;
    const bool ticked = value.toInt() == Qt::Checked;
    setTicked(index.row(), ticked);
    Q_EMIT tickToggled(index.row(), ticked);
    return true;
}

QVariant PictureListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return columnTitle(section);
    // The arrow and HeaderOrderRole are given for the ordered column only; the order is returned
    // as its int value.
    if (section == m_orderColumn) {
        if (role == Qt::DecorationRole)
            return QApplication::style()->standardIcon(m_order == Qt::AscendingOrder ? QStyle::SP_ArrowUp
                                                                                     : QStyle::SP_ArrowDown);
        if (role == HeaderOrderRole)
            return int(m_order);
    }
    if (role == Qt::TextAlignmentRole)
        return section == 1 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags PictureListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Only column 0 is checkable, and only in check-box mode.
    if (m_checkBoxes && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QStringList PictureListModel::mimeTypes() const
{
    return {HistoryTreeView::pictureMimeType(), QStringLiteral("text/uri-list")};
}

QMimeData *PictureListModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *dragged = new QMimeData;
    // Only the first index's row goes in, as decimal text; that is the first index in the list,
    // not necessarily the lowest row.
    dragged->setData(HistoryTreeView::pictureMimeType(), QByteArray::number(indexes.first().row()));
    // The files themselves, for a file manager or any program that takes
    // dropped files; each row once, whatever columns were dragged.
    QList<QUrl> files;
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        // A whole-row drag brings one index per column, so rows are taken once each; seven indexes
        // from one detail row give one file.
        if (index.isValid() && index.row() < m_rows.size() && !rows.contains(index.row()))
            rows << index.row();
    }
    // Sorted so the URLs follow the row order of the page.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        files << QUrl::fromLocalFile(m_rows.at(row).row.path());
    dragged->setUrls(files);
    return dragged;
}
