#pragma once

#include <QWebEnginePage>

// A page nobody looks at: whatever its scripts would ask a person (alert,
// confirm, prompt, a new window, a permission) must neither wait for an
// answer nor show a window, and its console must not fill our output.
class RenderPage : public QWebEnginePage
{
    Q_OBJECT

public:
    RenderPage(QWebEngineProfile *profile, QObject *parent);

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
};
