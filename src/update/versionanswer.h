#pragma once

#include <QString>
#include <QUrl>

// The version server's answer: "version|date|download address". The address
// runs from the second "|" to a third one or to the end, line ends included.
struct VersionAnswer
{
    QString version;
    QString date;
    QString downloadAddress;

    static VersionAnswer parse(const QString &text);

    // A check gives an address only when it succeeded; an answer without one
    // has nothing to offer.
    bool hasDownload() const { return !downloadAddress.isEmpty(); }
    // The version counts as the same only when it is the same text exactly.
    bool isSameVersion(const QString &own) const { return version == own; }
    // The address "Download Now!" hands to the browser: its line ends cut off,
    // and only when it is an http or https address. Anything else the server
    // sent (a file, a program's own scheme) is not opened.
    QUrl downloadUrl() const;
};
