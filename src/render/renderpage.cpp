/*
 * Keeps a page that no one watches from waiting on a person. Scripts get no new window, no
 * permission, and no answers to alerts, confirms or prompts, and their console messages are
 * dropped.
 */
#include "render/renderpage.h"

RenderPage::RenderPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                // A page stalls when it waits on a permission answer; this answers each request
                // with a refusal at once.
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
}

QWebEnginePage *RenderPage::createWindow(WebWindowType)
{
    // Returning null leaves a script's window.open or target=_blank link with no window, so the
    // render stays in this one page.
    return nullptr;
}

void RenderPage::javaScriptAlert(const QUrl &, const QString &) {}

bool RenderPage::javaScriptConfirm(const QUrl &, const QString &)
{
    return false;
}

bool RenderPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    return false;
}

void RenderPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                          const QString &)
{
}
