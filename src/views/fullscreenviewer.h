#pragma once

#include "views/pictureloader.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QMenu;
class QScrollArea;

// The full-screen viewer: the pictures of the page, one at a time, on a
// black screen, at their own size or fitted to the screen. It lives only
// while it is open and its list of pictures is the page as it was when it
// opened. What a file holds is read from its bytes, whatever its name.
class FullScreenViewer : public QDialog
{
    Q_OBJECT
public:
    FullScreenViewer(const QStringList &pagePaths, int startIndex, QWidget *parent = nullptr);

    // Fitted to the screen (larger or smaller) or at their own size. The
    // choice stays for the next opening.
    bool fitToScreen() const { return s_fit; }
    void setFitToScreen(bool on);
    // The choice the next opening starts with.
    static void setFitByDefault(bool on) { s_fit = on; }

    int currentIndex() const { return m_current; }
    // The index whose picture is on the screen, -1 before the first one.
    int shownIndex() const { return m_shown; }
    // A picture is still being decoded.
    bool isDecoding() const { return m_loader.isBusy(); }

    void previousPicture();
    void nextPicture();
    void firstPicture();
    void lastPicture();
    // Said instead of a picture that cannot be shown; empty while one is.
    QString message() const;

    QScrollArea *scrollBox() const { return m_scrollBox; }
    QWidget *picturePanel() const { return m_picturePanel; }
    QLabel *pictureLabel() const { return m_pictureLabel; }
    QMenu *popupMenu() const { return m_popupMenu; }

Q_SIGNALS:
    // The picture of `index` is on the screen.
    void pictureShown(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCurrent();
    void goTo(int index);
    void scrollHome();
    void onLoaded(const QImage &image, const QString &problem);
    void placePicture();
    void showMessage(const QString &text);
    void scrollBy(int dx, int dy);

    static bool s_fit;

    QStringList m_pagePaths;
    int m_pictureCount = 0;
    int m_startIndex = 0;
    int m_current = 0;
    int m_requested = -1;
    int m_shown = -1;
    bool m_opened = false;

    QScrollArea *m_scrollBox = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_picturePanel = nullptr;
    QLabel *m_pictureLabel = nullptr;
    QLabel *m_message = nullptr;
    QMenu *m_popupMenu = nullptr;
    QImage m_picture;
    PictureLoader m_loader;

    bool m_grabbed = false;
    QPoint m_grabPoint;
};
