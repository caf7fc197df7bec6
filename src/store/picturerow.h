#pragma once

#include <QString>
#include <QVariantList>

class TinyTable;

// One saved picture: a row of T_Listview1. Its file is DiskDirectory + PictureName.
struct PictureRow
{
    QString OriginalName;
    QString WebDirectory;
    QString PictureName;
    QString DiskDirectory;
    int Size = 0;
    int Width = 0;
    int Height = 0;
    int Type = 0;
    int Checked = 0;

    QString path() const { return DiskDirectory + PictureName; }
    QVariantList values() const;
    static PictureRow fromTable(const TinyTable &table);
    bool operator==(const PictureRow &) const = default;
};
