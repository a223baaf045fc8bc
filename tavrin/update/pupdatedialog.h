/*
 * Declares the update dialog together with the static helpers it uses for names, paths,
 * percentages and digests. The helpers need no dialog, so they can be called on their own. A
 * caller shows the dialog, waits for sigUpdateFinished and then reads successful.
 */
#pragma once

#include "pubutton.h"
#include "pudialog.h"
#include "pupdatemanger.h"

#include <QPoint>

class PDownloadObject;
class PProgressBar;
class QLabel;
class QStackedWidget;
class QTextEdit;

// Offers a newer client before the login; on "update now" downloads its installer, checks it
// against the offered digest, hands it over to a detached script and closes.
class PUpdateDialog : public PUDialog
{
    Q_OBJECT
public:
    // The values double as indexes into m_stack, so a new page needs the same position in both.
    enum PageType {
        PAGE_OFFER = 0,
        PAGE_DOWNLOAD = 1,
        PAGE_FAILED = 2,
    };
    // Set on the buttons as their ids and compared again in onButtonClicked.
    enum ButtonId {
        BTN_UPDATE_NOW = 0,
        BTN_NOT_NOW = 1,
        BTN_EXIT = 2,
    };

    explicit PUpdateDialog(const PUpdateManger::UpdateInfo &info, QWidget *parent = nullptr);
    ~PUpdateDialog() override;

    // True only after the installer was handed over; a finished download alone isn't enough.
    bool successful() const { return m_successful; }
    int currentPage() const;

    // "v_" + the version without anything but letters, digits, ".", "-" and "_", + ".run".
    static QString installerFileName(const QString &version);
    static QString updateFolderPath();
    static QString installerPath(const QString &version);
    static QString scriptPath();
    // Result is from 0 to 100, matching the range set on the progress bar.
    static int percentOf(qulonglong complete, qulonglong fileSize);
    static QString notesHtml(const QString &content, const QString &color);
    // True when the file's SHA-256 is the expected lower-case hex digest.
    static bool matchesDigest(const QString &path, const QString &sha256);

    QString notesText() const;
    QString percentText() const;
    int progressValue() const;
    bool notNowVisible() const;

signals:
    // Sent from closeEvent, so it comes on closing and not when the failure page appears.
    void sigUpdateFinished(bool successful);

public slots:
    void onButtonClicked(PUClickeWidget::ID id);
    void onProcessUpdated(qulonglong complete, qulonglong fileSize);
    void onStateUpdated(int status);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    QWidget *buildOfferPage();
    QWidget *buildDownloadPage();
    QWidget *buildFailedPage();
    PUButton *makeButton(int id, const QString &textId, int style);
    void setPage(PageType page);
    void updateInfo();
    void doUpdateFinished(bool ok);
    bool prepareUpdateFolder();
    bool handOver();
    void removeUpdateFiles();

    PUpdateManger::UpdateInfo m_info;
    // Null until a download starts. The dialog is its parent, so a running one is destroyed with
    // the dialog.
    PDownloadObject *m_download = nullptr;
    bool m_successful = false;
    bool m_pressed = false;
    // Position within the window, meaningful only while m_pressed is true.
    QPoint m_pressPos;
    // Empty until the download page is requested, and still empty then if there is no cache
    // folder.
    QString m_installerPath;

    QStackedWidget *m_stack = nullptr;
    QTextEdit *m_notes = nullptr;
    PUButton *m_updateNow = nullptr;
    PUButton *m_notNow = nullptr;
    PUButton *m_exit = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_downloadText = nullptr;
    PProgressBar *m_progress = nullptr;
    QLabel *m_percent = nullptr;
    QLabel *m_failedTitle = nullptr;
    QLabel *m_failedHint = nullptr;
};
