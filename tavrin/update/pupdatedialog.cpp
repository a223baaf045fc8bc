/*
 * Runs the update dialog as a small state machine over three stacked pages: offer, download and
 * failure. A click on the update button moves to the download page, which starts a transfer only
 * for an https address with a 64-character digest and a usable private folder. Progress signals
 * drive the bar, and the finished state leads through the digest check to the hand-over, where a
 * shell script is written and started detached. A failure at any of these points ends on the
 * failure page, while success closes the dialog. Closing it by whatever route reports the result
 * kept in m_successful.
 */
#include "pupdatedialog.h"

#include "klocale.h"
#include "pdownloadobject.h"
#include "ppathmanager.h"
#include "pprogressbar.h"
#include "puengine.h"
#include "pversion.h"
#include "wyxlog.h"

#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QStackedWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const char *const kUpdateFolder = "update";
const char *const kScriptName = "update.sh";
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QString tr_(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QString::fromLatin1(id)); }

// Makes the text one literal word for the shell. Within single quotes only the quote itself is
// special, so each one closes the string, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'. Without this, a space or a dollar sign in the cache path would change the command in
// the script.
QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QLabel *makeLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The label takes its fixed size before the picture is loaded, so an image that can't be read
// leaves an empty square and the layout around it doesn't shift.
QLabel *makePicture(const QString &path, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(size, size);
    const QPixmap picture(path);
    if (!picture.isNull())
        label->setPixmap(picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return label;
}
} // namespace

PUpdateDialog::PUpdateDialog(const PUpdateManger::UpdateInfo &info, QWidget *parent) : PUDialog(parent), m_info(info)
{
    // Has to come first: the lines below write to labels, buttons and the progress bar that exist
    // only once the form is built.
    buildForm();
    setBackgroundImage(QStringLiteral(":/style/png/bg_update@2x.png"));
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    setWindowTitle(tr_("IDS_APP_NAME"));
    // Without this attribute Qt sends the dialog no HoverMove events, and dragging in eventFilter
    // depends on them.
    setAttribute(Qt::WA_Hover, true);
    installEventFilter(this);
    setDialogFixedSize(680, 400);

    m_version->setText(QStringLiteral("V%1").arg(PVersion::fromString(m_info.rspUpGradeInfo.version).toString()));
    m_progress->setRange(0, 100);
    // Zero of zero gives 0 percent, so bar and label agree before the first progress signal.
    onProcessUpdated(0, 0);
    m_downloadText->setText(tr_("IDS_DOWNLOADING_PACKAGE"));
    m_failedTitle->setText(tr_("IDS_UPDATE_FAILED"));
    m_failedHint->setText(tr_("IDS_UPDATE_FAILED_TOOLTIP"));
    // A forced update takes away the button that declines it. The window can still be closed, and
    // the caller then decides by isForceUpgrade what follows.
    m_notNow->setVisible(!m_info.isForceUpgrade());
    updateInfo();
    setPage(PAGE_OFFER);
}

PUpdateDialog::~PUpdateDialog() = default;

int PUpdateDialog::currentPage() const { return m_stack->currentIndex(); }

// The id set here comes back in sigClicked and selects the case in onButtonClicked. The dialog is
// only the first parent: the page whose layout takes the button becomes its parent later.
PUButton *PUpdateDialog::makeButton(int id, const QString &textId, int style)
{
    auto *button = new PUButton(this);
    button->setId(id);
    button->setFixedSize(180, 48);
    button->setText(KX::Locale::GetInstance().GetStringFromID(textId));
    button->setStyleName(style);
    connect(button, &PUClickeWidget::sigClicked, this, &PUpdateDialog::onButtonClicked);
    return button;
}

void PUpdateDialog::buildForm()
{
    // The buttons are made before the pages because buildOfferPage and buildFailedPage put them
    // into their layouts.
    m_updateNow = makeButton(BTN_UPDATE_NOW, QStringLiteral("IDS_UPDATE_NOW"), 1);
    m_notNow = makeButton(BTN_NOT_NOW, QStringLiteral("IDS_NOT_UPDATE"), 2);
    m_exit = makeButton(BTN_EXIT, QStringLiteral("IDS_EXIT"), 2);

    m_stack = new QStackedWidget(this);
    // The order of these three calls must follow PageType, since setPage and currentPage use the
    // enum values directly as stack indexes.
    m_stack->addWidget(buildOfferPage());
    m_stack->addWidget(buildDownloadPage());
    m_stack->addWidget(buildFailedPage());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowWidth(), shadowWidth(), shadowWidth(), shadowWidth());
    layout->addWidget(m_stack);
}

QWidget *PUpdateDialog::buildOfferPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(140, 0, 140, 0);
    layout->setSpacing(0);

    auto *band = new QWidget(page);
    band->setFixedHeight(125);
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(0, 0, 0, 15);
    bandLayout->addStretch();
    bandLayout->addWidget(makePicture(QStringLiteral(":/style/png/logo@2x.png"), 80, band), 0, Qt::AlignBottom);
    QLabel *illustration = makePicture(QString(), 48, band);
    illustration->hide();
    bandLayout->addWidget(illustration);
    bandLayout->addStretch();
    layout->addWidget(band);

    m_notes = new QTextEdit(page);
    m_notes->setObjectName(QStringLiteral("textEdit_1"));
    m_notes->setReadOnly(true);
    m_notes->setTextInteractionFlags(Qt::NoTextInteraction);
    m_notes->setMinimumWidth(400);
    layout->addWidget(m_notes, 1);
    layout->addSpacing(24);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(20);
    // Stretches on both sides keep the row centred, also when the decline button is hidden and
    // only one button remains. With both shown the row needs 180 + 20 + 180 = 380 pixels, within
    // the 400 the notes ask for.
    buttons->addStretch();
    buttons->addWidget(m_notNow);
    buttons->addWidget(m_updateNow);
    buttons->addStretch();
    auto *row = new QWidget(page);
    row->setFixedHeight(48);
    row->setLayout(buttons);
    // A layout set on a widget otherwise takes margins from the style, and the 48-pixel buttons
    // would then not fit the 48-pixel row.
    buttons->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
    layout->addSpacing(24);

    m_version = makeLabel(QStringLiteral("label_1"), page);
    layout->addWidget(m_version);
    layout->addSpacing(14);
    return page;
}

QWidget *PUpdateDialog::buildDownloadPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(90, 0, 90, 0);
    layout->setSpacing(0);
    auto *band = new QWidget(page);
    band->setFixedHeight(153);
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->addWidget(makePicture(QStringLiteral(":/style/png/logo@2x.png"), 100, band), 0,
                          Qt::AlignHCenter | Qt::AlignBottom);
    layout->addWidget(band);
    layout->addSpacing(9);
    // This label and the percentage below share one object name, so a rule or lookup by that name
    // reaches both.
    m_downloadText = makeLabel(QStringLiteral("label_2"), page);
    layout->addWidget(m_downloadText);
    layout->addSpacing(43);
    m_progress = new PProgressBar(page);
    m_progress->setFixedHeight(3);
    layout->addWidget(m_progress);
    layout->addSpacing(17);
    m_percent = makeLabel(QStringLiteral("label_2"), page);
    layout->addWidget(m_percent);
    layout->addStretch();
    return page;
}

QWidget *PUpdateDialog::buildFailedPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 110, 0, 0);
    layout->setSpacing(0);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(160, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(makePicture(QStringLiteral(":/style/svg/update/icon_update_failed.svg"), 60, page));
    row->addSpacing(40);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(14);
    m_failedTitle = makeLabel(QStringLiteral("label_3"), page);
    // makeLabel centres its text. Title and hint are set back to the left so that both start at
    // the same edge beside the icon.
    m_failedTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_failedHint = makeLabel(QStringLiteral("label_1"), page);
    m_failedHint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    texts->addWidget(m_failedTitle);
    texts->addWidget(m_failedHint);
    row->addLayout(texts);
    row->addStretch();
    layout->addLayout(row);
    layout->addSpacing(105);
    // Leaving is the only button on this page, so the interface offers no retry within the same
    // dialog.
    layout->addWidget(m_exit, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

// Keeps only plain ASCII characters that can't separate path parts, so a version sent by the
// service stays a single file name in the update folder. For example "3.2/1 b" gives
// "v_3.21b.run", and an empty version gives "v_.run". Different versions can collapse to one name.
QString PUpdateDialog::installerFileName(const QString &version)
{
    QString clean;
    for (const QChar c : version) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
                           || c == QLatin1Char('-') || c == QLatin1Char('_');
        if (plain)
            clean.append(c);
    }
    return QStringLiteral("v_%1%2").arg(clean, QStringLiteral(".run"));
}

QString PUpdateDialog::updateFolderPath()
{
    // Never a relative path: a cache folder that cannot be made gives no update folder at all.
    const QString cache = PPathManager::getInstance()->getAppCachePath();
    return cache.isEmpty() ? QString() : cache + QLatin1Char('/') + QString::fromLatin1(kUpdateFolder);
}

// Passes an empty folder on as an empty path. Otherwise the result would be a file directly under
// the root directory.
QString PUpdateDialog::installerPath(const QString &version)
{
    const QString folder = updateFolderPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + installerFileName(version);
}

QString PUpdateDialog::scriptPath()
{
    const QString folder = updateFolderPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QString::fromLatin1(kScriptName);
}

// Rounds down, so 199 of 200 bytes give 99 and 100 appears only once everything has arrived. An
// unknown size of 0 gives 0 and avoids the division, and a count beyond the size is held at 100.
int PUpdateDialog::percentOf(qulonglong complete, qulonglong fileSize)
{
    if (complete == 0 || fileSize == 0)
        return 0;
    if (complete >= fileSize)
        return 100;
    // Wide enough that sizes near the 64-bit limit cannot overflow the product.
    return int((static_cast<unsigned __int128>(complete) * 100) / fileSize);
}

// Builds a heading and then one block for each line that has text. Blank lines produce no block
// and only widen the gap before the next one: "A\n\nB" gives A a top margin of 0 and B one of 10,
// and several blank lines in a row still add just 10.
QString PUpdateDialog::notesHtml(const QString &content, const QString &color)
{
    QString html = QStringLiteral("<div style=\"color: %3;font-weight:500;font-size: 14px;line-height: 30px;"
                                  "margin-bottom: 7px;margin-left:%1px;\">%2</div>")
                       .arg(10)
                       .arg(tr_("IDS_UPDATE_CONTENT"), color);
    bool previousEmpty = false;
    for (const QString &line : content.split(QLatin1Char('\n'))) {
        LOG_INFO(QStringLiteral("obj.isEmpty()=%1,obj=%2").arg(line.isEmpty() ? "true" : "false", line));
        if (!line.isEmpty()) {
            const int top = previousEmpty ? 10 : 0;
            // The numbers are filled first, then text and colour in one two-argument call. That
            // call replaces both in a single pass, so a "%1" within the release notes stays text
            // and is not taken for a placeholder.
            html += QStringLiteral("<div style=\"color: %4;font-size: 12px;margin-bottom: 3px;margin-top: %1px;"
                                   "margin-left:%2px;\">%3</div>")
                        .arg(top)
                        .arg(10)
                        .arg(line, color);
        }
        previousEmpty = line.isEmpty();
    }
    return html;
}

void PUpdateDialog::updateInfo()
{
    m_notes->clear();
    m_notes->setHtml(notesHtml(m_info.rspUpGradeInfo.content, PUEngine::getThemeColor(QStringLiteral("#666666"))));
}

QString PUpdateDialog::notesText() const { return m_notes->toPlainText(); }
QString PUpdateDialog::percentText() const { return m_percent->text(); }
int PUpdateDialog::progressValue() const { return m_progress->value(); }
// Asks for the explicit hidden flag. isVisible would be false whenever the dialog or the offer
// page isn't on screen, even for an optional update.
bool PUpdateDialog::notNowVisible() const { return !m_notNow->isHidden(); }

void PUpdateDialog::onButtonClicked(PUClickeWidget::ID id)
{
    LOG_INFO(QStringLiteral("id.id=%1").arg(id.id));
    switch (id.id) {
    case BTN_UPDATE_NOW:
        setPage(PAGE_DOWNLOAD);
        break;
    case BTN_NOT_NOW:
    case BTN_EXIT:
        close();
        break;
    default:
        break;
    }
}

// Makes the folder if needed and limits it to its owner, also when it existed before. False stops
// the update before anything is downloaded.
bool PUpdateDialog::prepareUpdateFolder()
{
    const QString folder = updateFolderPath();
    if (folder.isEmpty())
        return false;
    // A link whose target is missing also counts as not existing, so it is tested separately and
    // nothing is created through it. The result of mkpath isn't needed, because the check below
    // fails if no directory came of it.
    if (!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink())
        QDir().mkpath(folder);
    // Read afresh after mkpath. isDir follows links, so a link to a real directory passes that
    // test and is turned down only by isSymLink.
    const QFileInfo info(folder);
    // The installer must sit where no one else can swap it before it runs.
    if (!info.isDir() || info.isSymLink() || !QFile::setPermissions(folder, kOwnerOnly)) {
        LOG_WARNING(QStringLiteral("update folder unusable:folder=%1").arg(folder));
        return false;
    }
    return true;
}

// Shows a page, and for the download page also starts the work behind it. The path is stored in
// m_installerPath first, because the digest check, the hand-over and the cleanup all use that
// member rather than deriving it again.
void PUpdateDialog::setPage(PageType page)
{
    if (page == PAGE_DOWNLOAD) {
        m_installerPath = installerPath(m_info.rspUpGradeInfo.version);
        const QString url = m_info.rspUpGradeInfo.download_url;
        LOG_INFO(QStringLiteral("url=%1").arg(url));
        LOG_INFO(QStringLiteral("saveFilePath=%1").arg(m_installerPath));
        if (m_download) {
            m_download->cancel();
            m_download->deleteLater();
            disconnect(m_download, &PDownloadObject::sigProcessUpdated, this, &PUpdateDialog::onProcessUpdated);
            disconnect(m_download, &PDownloadObject::sigStateUpdated, this, &PUpdateDialog::onStateUpdated);
            m_download = nullptr;
        }
        // Only an installer fetched over https with a digest to check it by may run.
        const bool safeSource = QUrl(url).scheme() == QLatin1String("https")
                                && m_info.rspUpGradeInfo.download_sha256.size() == 64;
        if (!safeSource || !prepareUpdateFolder()) {
            LOG_WARNING(QStringLiteral("update refused before download:https=%1,digest=%2")
                            .arg(QUrl(url).scheme() == QLatin1String("https") ? "true" : "false",
                                 m_info.rspUpGradeInfo.download_sha256.isEmpty() ? "none" : "given"));
            m_stack->setCurrentIndex(PAGE_DOWNLOAD);
            // Takes the same way out as a failed hand-over, which removes leftovers and calls
            // setPage again with the failure page. The download page set just above is therefore
            // replaced at once.
            doUpdateFinished(false);
            return;
        }
        m_download = new PDownloadObject(m_installerPath, url, this);
        connect(m_download, &PDownloadObject::sigProcessUpdated, this, &PUpdateDialog::onProcessUpdated);
        connect(m_download, &PDownloadObject::sigStateUpdated, this, &PUpdateDialog::onStateUpdated);
        // The page changes before start, so that a failure reported from within start isn't
        // covered up by the download page afterwards.
        m_stack->setCurrentIndex(page);
        m_download->start();
        return;
    }
    m_stack->setCurrentIndex(page);
}

void PUpdateDialog::onProcessUpdated(qulonglong complete, qulonglong fileSize)
{
    const int percent = percentOf(complete, fileSize);
    m_progress->setValue(percent);
    m_percent->setText(QStringLiteral("%1%").arg(percent));
}

// Only end states matter here and others are ignored. A canceled or failed transfer goes straight
// to the failure page and leaves its files in place, while a finished one must pass the digest
// check before doUpdateFinished may hand it over.
void PUpdateDialog::onStateUpdated(int status)
{
    switch (status) {
    case PDownloadObject::STATUS_CANCELED:
    case PDownloadObject::STATUS_ERROR:
        m_successful = false;
        setPage(PAGE_FAILED);
        break;
    case PDownloadObject::STATUS_FINISHED: {
        const bool ok = matchesDigest(m_installerPath, m_info.rspUpGradeInfo.download_sha256);
        if (!ok)
            LOG_WARNING(QStringLiteral("installer refused:digest mismatch,path=%1").arg(m_installerPath));
        doUpdateFinished(ok);
        break;
    }
    default:
        break;
    }
}

// Returns false for a file that can't be opened or read, just as for a wrong digest, so callers
// need only one refusal path. The expected digest may be in upper or lower case, since it is
// lowered before the comparison with the lower-case output of toHex.
bool PUpdateDialog::matchesDigest(const QString &path, const QString &sha256)
{
    if (sha256.size() != 64)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Fed from the open file, so the installer doesn't have to be held in memory as a whole.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    return QString::fromLatin1(hash.result().toHex()) == sha256.toLower();
}

// Deletes the installer, two names derived from it and the script. A file that isn't there just
// makes QFile::remove return false, which is ignored, so this can run at any stage. An empty
// installer path means no folder was found, and nothing is touched.
void PUpdateDialog::removeUpdateFiles()
{
    if (m_installerPath.isEmpty() || !QFileInfo(updateFolderPath()).isDir())
        return;
    for (const QString &path : {m_installerPath, m_installerPath + QStringLiteral(".temp"),
                                m_installerPath + QStringLiteral(".cfg.ini"), scriptPath()})
        QFile::remove(path);
}

// Returns true only once the detached shell has started. Each earlier failure returns false, and
// doUpdateFinished then cleans up.
bool PUpdateDialog::handOver()
{
    // Checked again: the file may have changed since the download ended.
    if (!matchesDigest(m_installerPath, m_info.rspUpGradeInfo.download_sha256)) {
        LOG_WARNING(QStringLiteral("installer refused before hand-over:path=%1").arg(m_installerPath));
        return false;
    }
    // The owner's execute bit is needed because the script runs the installer directly through
    // exec.
    if (!QFile::setPermissions(m_installerPath, kOwnerOnly))
        return false;
    // A script cut short by a crash must never be what runs next.
    QSaveFile script(scriptPath());
    if (!script.open(QIODevice::WriteOnly)) {
        LOG_WARNING(QStringLiteral("update script not written:path=%1").arg(script.fileName()));
        return false;
    }
    // The pause gives this program time to close before the installer begins. exec then replaces
    // the shell, so no extra process waits for the installer.
    const QByteArray text = "#!/bin/sh\nsleep 1\nexec " + QFile::encodeName(shellQuoted(m_installerPath)) + "\n";
    // QSaveFile writes to a temporary file and puts it under the final name only in commit. After
    // a short write commit is skipped, and the partial text is dropped.
    const bool written = script.write(text) == text.size() && script.commit();
    if (!written || !QFile::setPermissions(script.fileName(), kOwnerOnly)) {
        LOG_WARNING(QStringLiteral("update script not written:path=%1").arg(script.fileName()));
        return false;
    }
    LOG_INFO(QStringLiteral("batFile.fileName()=%1").arg(script.fileName()));
    // The detached process outlives this program. The path goes as a separate argument, so it
    // needs no quoting here, unlike inside the script.
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {script.fileName()})) {
        LOG_WARNING(QStringLiteral("update script not started:path=%1").arg(script.fileName()));
        return false;
    }
    return true;
}

// The one place that settles the outcome. m_successful is set before close because closeEvent
// sends its value; the other way round a listener would be told of a failure.
void PUpdateDialog::doUpdateFinished(bool ok)
{
    if (ok)
        ok = handOver();
    m_successful = ok;
    if (!ok) {
        removeUpdateFiles();
        setPage(PAGE_FAILED);
        return;
    }
    close();
}

// Reports on each close, so a waiting event loop also ends when the window is closed without a
// choice. The value is then false unless the hand-over succeeded.
void PUpdateDialog::closeEvent(QCloseEvent *event)
{
    PUDialog::closeEvent(event);
    emit sigUpdateFinished(m_successful);
}

// Lets the window be dragged by its surface. The press position stays fixed within the window, so
// each move shifts it by the pointer's distance from there: pressed at (30, 20), now at (35, 18),
// a window at (100, 100) goes to (105, 98). The events are only observed here and passed on.
bool PUpdateDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_pressPos = static_cast<QMouseEvent *>(event)->pos();
            m_pressed = true;
            break;
        case QEvent::MouseButtonRelease:
            m_pressed = false;
            break;
        case QEvent::HoverMove:
            if (m_pressed)
                move(pos() + static_cast<QHoverEvent *>(event)->pos() - m_pressPos);
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
