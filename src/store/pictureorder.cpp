/*
 * Maps a list column and direction to a PictureOrder, and gives the field and index name that the
 * order reads by. Saving order yields empty names for both.
 */
#include "store/pictureorder.h"

namespace {

// Indexed by column: entry n is the field of list column n.
const char *const Fields[] = {"OriginalName",  "WebDirectory", "PictureName",
                              "DiskDirectory", "Size",         "Width"};

} // namespace

PictureOrder PictureOrder::of(int column, bool descending)
{
    PictureOrder order;
    if (column >= 0 && column < OrderedColumns) {
        order.column = column;
        order.descending = descending;
    }
    return order;
}

QString PictureOrder::field() const
{
    if (isSavingOrder())
        return {};
    return QString::fromLatin1(Fields[column]);
}

QString PictureOrder::indexName() const
{
    if (isSavingOrder())
        return {};
    return QStringLiteral("Listview1_") + field() + QStringLiteral("Index") +
           (descending ? QStringLiteral("Descend") : QString());
}
