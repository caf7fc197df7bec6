/*
 * Hands out the program's icons: the desktop theme's icon where a real theme has a standard name
 * for ours, else one drawn by SvgIconEngine from SVG files compiled in as resources. icon() checks
 * a fixed name table against the theme and otherwise falls back to ours(). ours() and
 * historyIcon() build engines over resource paths from picture(), registering the resources first,
 * and keep each icon they make in a function-local hash. History icons lay a state badge over a
 * mode picture; status icons map 0 to 4 to names and go through icon().
 */
#include "widgets/appicons.h"

#include "widgets/svgiconengine.h"

#include <QHash>

// The icon pictures are compiled into the widgets library, which is static:
// nothing would pull their registration in unless it is named.
static void loadIconResources()
{
    // The lambda runs only on the first call, so the resources are registered once however many
    // icons are made.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace {

// Standard icon names (freedesktop naming) tried before our drawing.
QString themeName(const QString &name)
{
    // A name missing from the table gives an empty string through value(), which icon() treats as
    // having no standard name.
    static const QHash<QString, QString> names = {
        {QStringLiteral("start"), QStringLiteral("go-down")},
        {QStringLiteral("continue"), QStringLiteral("media-playback-start")},
        {QStringLiteral("stop"), QStringLiteral("media-playback-stop")},
        {QStringLiteral("options"), QStringLiteral("preferences-system")},
        {QStringLiteral("fullscreen"), QStringLiteral("view-fullscreen")},
        {QStringLiteral("bestfit"), QStringLiteral("zoom-fit-best")},
        {QStringLiteral("thumbs"), QStringLiteral("view-list-icons")},
        {QStringLiteral("list"), QStringLiteral("view-list-details")},
        {QStringLiteral("sightfinder"), QStringLiteral("system-search")},
        {QStringLiteral("open"), QStringLiteral("document-open")},
        {QStringLiteral("save"), QStringLiteral("document-save")},
        {QStringLiteral("exit"), QStringLiteral("application-exit")},
        {QStringLiteral("delete"), QStringLiteral("edit-delete")},
        {QStringLiteral("help"), QStringLiteral("help-contents")},
        {QStringLiteral("home"), QStringLiteral("go-home")},
        {QStringLiteral("about"), QStringLiteral("help-about")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("trash"), QStringLiteral("user-trash")},
        {QStringLiteral("status-idle"), QStringLiteral("network-idle")},
        {QStringLiteral("status-connecting"), QStringLiteral("network-transmit")},
        {QStringLiteral("status-downloading"), QStringLiteral("network-receive")},
        {QStringLiteral("status-analysing"), QStringLiteral("edit-find")},
        {QStringLiteral("status-stopped"), QStringLiteral("process-stop")},
    };
    return names.value(name);
}

QString picture(const QString &name)
{
    loadIconResources();
    // For example "save" becomes ":/icons/save.svg", a path inside the compiled resources.
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

} // namespace

QIcon AppIcons::ours(const QString &name)
{
    // The first call for a name builds the engine; later calls return the cached QIcon, which
    // shares that engine.
    static QHash<QString, QIcon> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const QIcon made(new SvgIconEngine({{picture(name), QRectF(0, 0, 1, 1)}}));
    cache.insert(name, made);
    return made;
}

QIcon AppIcons::icon(const QString &name)
{
    // "hicolor" is only the fallback every theme shares, home of program
    // icons: without a real theme there is nothing to look up, and the
    // lookups would slow the start.
    static const bool themed = !QIcon::themeName().isEmpty() && QIcon::themeName() != u"hicolor";
    const QString standard = themeName(name);
    // All three must hold: a real theme, a standard name for ours, and that name present in the
    // theme. For example "sightfinder" on a theme without "system-search" falls back to our
    // drawing.
    if (themed && !standard.isEmpty() && QIcon::hasThemeIcon(standard))
        return QIcon::fromTheme(standard);
    return ours(name);
}

// 8 and 10 reuse the folder and trash icons; other indices outside 12 to 20 give a null icon.
QIcon AppIcons::historyIcon(int index)
{
    if (index == 8)
        return icon(QStringLiteral("folder"));
    if (index == 10)
        return icon(QStringLiteral("trash"));
    if (index < 12 || index > 20)
        return {};
    static QHash<int, QIcon> cache;
    auto it = cache.constFind(index);
    if (it != cache.constEnd())
        return *it;
    static const char *const modes[] = {"mode-any", "mode-thumbs", "mode-big"};
    static const char *const states[] = {"badge-stopped", "badge-running", "badge-finished"};
    // Three states per mode: for index 17, mode is (17-12)/3 = 1, "mode-thumbs", and state is
    // (17-12)%3 = 2, "badge-finished".
    const int mode = (index - 12) / 3;
    const int state = (index - 12) % 3;
    // The mode picture fills the top-left 94% of the square and the badge the bottom-right 55%
    // from 45%, so the two overlap.
    const QIcon made(new SvgIconEngine({
        {picture(QString::fromLatin1(modes[mode])), QRectF(0, 0, 0.94, 0.94)},
        {picture(QString::fromLatin1(states[state])), QRectF(0.45, 0.45, 0.55, 0.55)},
    }));
    cache.insert(index, made);
    return made;
}

QIcon AppIcons::statusIcon(int index)
{
    static const char *const names[] = {"status-idle", "status-connecting", "status-downloading",
                                        "status-analysing", "status-stopped"};
    // An index out of range shows the first icon, not a null one.
    if (index < 0 || index > 4)
        index = 0;
    return icon(QString::fromLatin1(names[index]));
}

QIcon AppIcons::programIcon()
{
    return ours(QStringLiteral("snapdredge"));
}
