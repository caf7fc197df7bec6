/*
 * Registers on an HttpTestServer a gallery page, three JSON batch routes, and one thumbnail and
 * one full-size picture route for each picture number. The page's script fetches the batches. Each
 * batch lists addresses built by the same thumb and full helpers that name the routes, so every
 * address in the JSON has a route behind it. The prefix is fixed when the object is built:
 * m_prefix feeds the path methods, and the same value is written into the page and batch bodies.
 */
#include "scriptgallery.h"

#include "httptestserver.h"
#include "testimages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString thumb(const QString &prefix, int n)
{
    return prefix + QStringLiteral("/thumbs/t%1.png").arg(n);
}

QString full(const QString &prefix, int n)
{
    return prefix + QStringLiteral("/full/photo-%1.jpg").arg(n);
}

} // namespace

ScriptGallery::ScriptGallery(HttpTestServer &server, const QString &prefix) : m_prefix(prefix)
{
    // pagePath reads m_prefix, which the initializer has already set from the same prefix that
    // page() writes into the script.
    server.setRoute(pagePath(), HttpTestServer::Response::of(page(prefix)));
    for (int b = 1; b <= Batches; ++b)
        server.setRoute(batchPath(b), HttpTestServer::Response::of(batch(prefix, b), "application/json"));
    // Small enough for a thumbnails search (10 KB); the full-size pictures differ.
    const QByteArray small = TestImages::png(20, 15);
    // Every thumbnail shares the one PNG body made above, while each full-size picture uses its
    // number n as seed, so the full-size files differ from one another.
    for (int n = 1; n <= Pictures; ++n) {
        server.setRoute(thumbPath(n), HttpTestServer::Response::of(small, "image/png"));
        server.setRoute(fullPath(n),
                        HttpTestServer::Response::of(TestImages::jpeg(160, 120, n), "image/jpeg"));
    }
}

QString ScriptGallery::thumbPath(int n) const
{
    return thumb(m_prefix, n);
}

QString ScriptGallery::fullPath(int n) const
{
    return full(m_prefix, n);
}

QString ScriptGallery::batchPath(int batch) const
{
    return m_prefix + QStringLiteral("/api/batch%1.json").arg(batch);
}

QByteArray ScriptGallery::page(const QString &prefix)
{
    // The batch address is put together, so that no reading of the script
    // finds a whole address in it.
    QByteArray page = R"(<!doctype html>
<html><head><title>Gallery</title>
<style>body { margin: 0 } img { width: 200px; height: 150px; margin: 2px }</style></head>
<body><div id="gallery"></div>
<script>
let next = 1, pages = null, busy = false;
function more() {
  if (busy || (pages !== null && next > pages)) return;
  busy = true;
  fetch('PREFIX/api/batch' + next + '.json').then(r => r.json()).then(data => {
    pages = data.pages;
    const gallery = document.getElementById('gallery');
    for (const p of data.pictures) {
      const a = document.createElement('a');
      a.href = p.full;
      const img = document.createElement('img');
      img.src = p.thumb;
      a.appendChild(img);
      gallery.appendChild(a);
    }
    next++;
    busy = false;
  });
}
window.addEventListener('scroll', () => {
  if (window.innerHeight + window.scrollY >= document.body.scrollHeight - 10) more();
});
more();
</script></body></html>)";
    // Only the fetch string holds PREFIX, so the served script gets e.g. '/gallery/api/batch' and
    // adds the number and '.json' itself, matching batchPath.
    page.replace("PREFIX", prefix.toUtf8());
    return page;
}

QByteArray ScriptGallery::batch(const QString &prefix, int batch)
{
    QJsonArray pictures;
    for (int i = 1; i <= PerBatch; ++i) {
        // Pictures are numbered across batches from 1: with PerBatch 50, batch 2 covers n = 51 to
        // 100 and batch 3 covers 101 to 150.
        const int n = (batch - 1) * PerBatch + i;
        pictures.append(QJsonObject{{QStringLiteral("thumb"), thumb(prefix, n)},
                                    {QStringLiteral("full"), full(prefix, n)}});
    }
    // Each batch reports the same page count, Batches; the script keeps it in pages and stops
    // calling more() once next passes it.
    const QJsonObject data{{QStringLiteral("pages"), Batches}, {QStringLiteral("pictures"), pictures}};
    return QJsonDocument(data).toJson(QJsonDocument::Compact);
}
