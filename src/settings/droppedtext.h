#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

// What a drop from a web browser carries, and what the program makes of it.
// Browsers on Linux offer a dragged link as text/uri-list, text/x-moz-url
// (Firefox) and text/plain; a dragged selection as text/plain only.

// The text a text drop target reads: a dragged web link's address when the
// drop carries one, otherwise the plain text. Empty when neither is there.
QString droppedText(const QMimeData &data);

// The address an address drop target reads: a dragged http or https link,
// empty for anything else (plain text, a file from a file manager).
QString droppedAddress(const QMimeData &data);

// Whether the drop formats include one a drop target reads at all.
bool carriesDroppedText(const QMimeData &data);

// A dropped text is a web address when it holds no white space, is longer than
// six characters and starts with "http:" or "https:" in any letter case.
bool isDroppedWebAddress(const QString &text);

// The keyword substrings a dropped text makes: one keyword per piece ended by
// CR LF (a lone CR or LF stays inside its piece), trimmed, empty pieces left
// out; the last piece is kept even when empty. The one-line text gets a blank
// and the untrimmed piece for each kept piece, and two blanks at its end.
struct DroppedSubstrings
{
    QStringList lines;
    QString text;
};
DroppedSubstrings substringsFromDrop(const QString &text);
