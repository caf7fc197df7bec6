/*
 * Converts a picture row to and from storage. values gives the fields as one list, and fromTable
 * reads them by name from a table cursor's current record.
 */
#include "store/picturerow.h"

#include "platform/tinytable.h"

QVariantList PictureRow::values() const
{
    // The fields come in PictureRow's declaration order, from OriginalName to Checked.
    return {OriginalName, WebDirectory, PictureName, DiskDirectory, Size, Width, Height, Type, Checked};
}

PictureRow PictureRow::fromTable(const TinyTable &t)
{
    PictureRow row;
    row.OriginalName = t.fieldText(QStringLiteral("OriginalName"));
    row.WebDirectory = t.fieldText(QStringLiteral("WebDirectory"));
    row.PictureName = t.fieldText(QStringLiteral("PictureName"));
    row.DiskDirectory = t.fieldText(QStringLiteral("DiskDirectory"));
    row.Size = t.fieldInt(QStringLiteral("Size"));
    row.Width = t.fieldInt(QStringLiteral("Width"));
    row.Height = t.fieldInt(QStringLiteral("Height"));
    row.Type = t.fieldInt(QStringLiteral("Type"));
    row.Checked = t.fieldInt(QStringLiteral("Checked"));
    return row;
}
