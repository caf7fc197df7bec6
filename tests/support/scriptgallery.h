#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class HttpTestServer;

// A gallery that only scripts build, served by an HttpTestServer: its page
// as sent holds no picture and no picture address. A script fetches the
// pictures from JSON in batches, the first at once and the next whenever the
// reader scrolls to the end, and puts in each one as a thumbnail linking its
// full-size picture, whose address is only in the JSON.
class ScriptGallery
{
public:
    static constexpr int Batches = 3;
    static constexpr int PerBatch = 50;
    static constexpr int Pictures = Batches * PerBatch;

    // Serves the page, the batches, the thumbnails (small PNGs) and the
    // full-size pictures (JPEGs) under `prefix`.
    ScriptGallery(HttpTestServer &server, const QString &prefix = QStringLiteral("/gallery"));

    QString pagePath() const { return m_prefix + QStringLiteral("/index.html"); }
    // Counted from 1.
    QString thumbPath(int n) const;
    QString fullPath(int n) const;
    QString batchPath(int batch) const;

    // The page's script, as served.
    static QByteArray page(const QString &prefix);
    static QByteArray batch(const QString &prefix, int batch);

private:
    QString m_prefix;
};
