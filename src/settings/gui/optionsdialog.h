#pragma once

#include <QDialog>
#include <QString>

struct OptionsRow;
class QCheckBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QSlider;
class QTabWidget;
class QVBoxLayout;
class Settings;
class ThumbnailSizeBox;

// "Options": the modal editor of the stored settings. Each opening makes a
// new dialog; only the settings and the page left open outlive it.
class OptionsDialog : public QDialog
{
    Q_OBJECT
public:
    // `workingFolder` is the folder whose free space is shown.
    OptionsDialog(Settings &settings, const QString &workingFolder, QWidget *parent = nullptr);
    ~OptionsDialog() override;

    // 1 after "&Ok" (or the "Max" label), 0 after "&Cancel" or Esc; closing
    // with the title-bar button leaves it as it was. Shared by every opening.
    static int okAnswer() { return s_okAnswer; }
    static void setOkAnswer(int answer) { s_okAnswer = answer; }

    // The thumbnail-link flag rides through the dialog unchanged.
    void setThumbnailLink(bool on);
    bool thumbnailLink() const;

    // Applies and stores what the dialog shows; false (and a message) when a
    // login or proxy text cannot be stored.
    bool apply();
    void reject() override;

    static QString rootDirectoryText()
    {
        return QStringLiteral(
            "For the system safety, you can not change the root directory of storing downloaded pictures.");
    }
    static QString barRefusedText()
    {
        return QStringLiteral("The login and proxy settings can not hold the character \"|\".");
    }
    static QString portRefusedText()
    {
        return QStringLiteral("The proxy port must be a number from 1 to 65535, or left empty.");
    }
    // help/subdirectory.html beside the program.
    static QString helpPage();

Q_SIGNALS:
    // The settings were applied and stored; the dialog may still be open.
    void applied();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPages();
    // The box of a group (a plain widget when it has no caption) and its grid.
    QGridLayout *startGroup(const OptionsRow &row, QVBoxLayout *pageLayout);
    void addControl(const OptionsRow &row, QGridLayout *grid, int gridRow);
    // Label, control and unit.
    void addLabelled(const OptionsRow &row, QWidget *widget, QGridLayout *grid, int gridRow);
    void addSlider(const OptionsRow &row, QGridLayout *grid, int gridRow);
    // A check box, radio button, push button or note, placed by the row.
    void addPlain(const OptionsRow &row, QGridLayout *grid, int gridRow);
    void addParameterList(const OptionsRow &row, QGridLayout *grid, int gridRow);
    QHBoxLayout *buildButtons();
    void connectRules();
    void fill();
    void showFreeSpace();
    void updateEnabling();
    void showRenderAvailability();
    bool loginAndProxyStorable();
    void okClicked();
    void cancelClicked();

    template <typename T> T *control(const char *name) const;

    Settings &m_settings;
    QString m_workingFolder;
    QTabWidget *m_pages = nullptr;
    ThumbnailSizeBox *m_thumbnailSize = nullptr;
    QLabel *m_maxLabel = nullptr;
    QCheckBox *m_showBeforeDownload = nullptr;
    bool m_closingByTitleBar = false;

    static int s_okAnswer;
};
