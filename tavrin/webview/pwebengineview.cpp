/*
 * Shows web pages and carries messages between a page and the program. Calling load prepares the
 * profile, loads the address and, the first time, builds the channel object the page talks
 * through. Text from the page then reaches slotRecvdMsg, which acts on some command numbers and
 * emits the rest for the owner; sendMsgToH5 goes the other way over the same object. The address
 * last given to load is kept in m_url, which decides permission requests and names the view when
 * it is closed. Downloads arrive from the profile, which several views may share.
 */
#include "pwebengineview.h"
#include "sharedglcontext.h"

#include "klocale.h"
#include "logbounds.h"
#include "pcoursemanager.h"
#include "privatefiles.h"
#include "psignalmiddleware.h"
#include "ptinputtextwidget.h"
#include "pwebmanager.h"
#include "toastwidget.h"
#include "webenginejscontext.h"
#include "wyxlog.h"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebChannel>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>

namespace {
// Set on the download item itself, so views that share a profile can see that one of them has
// taken it.
const char kHandledProperty[] = "tavrin_download_handled";
const int kDefaultWindowSide = 600;

template <typename E>
QString enumName(E value)
{
    // A value without a key in the enum gives an empty string, as valueToKey then returns null.
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(value));
}

// The URL as it may appear in the log: no password and no value of a "token" query item.
QString loggableUrl(const QUrl &url)
{
    QUrl copy = url;
    QUrlQuery query(copy);
    if (query.hasQueryItem(QStringLiteral("token"))) {
        // The emptied items are put back in equal number, so the log still shows that tokens were
        // there: "token=x&a=1&token=y" becomes "a=1&token=&token=".
        const int count = query.allQueryItemValues(QStringLiteral("token")).size();
        query.removeAllQueryItems(QStringLiteral("token"));
        for (int i = 0; i < count; ++i)
            query.addQueryItem(QStringLiteral("token"), QString());
        copy.setQuery(query);
    }
    // A hash route carries a query of its own ("#/r?uid=1&token=...").
    if (copy.hasFragment()) {
        // The name must stand at the start or after "?" or "&": "/r?uid=1&token=abc" becomes
        // "/r?uid=1&token=". Working on the encoded form keeps an escaped "&" inside the value
        // from ending the match early.
        static const QRegularExpression token(QStringLiteral("(^|[?&])(token=)[^&]*"));
        QString fragment = copy.fragment(QUrl::FullyEncoded);
        copy.setFragment(fragment.replace(token, QStringLiteral("\\1\\2")), QUrl::StrictMode);
    }
    return copy.toString(QUrl::RemovePassword);
}

// The message as it may appear in the log: the session token's value left out.
QString loggableMessage(const QString &json)
{
    // A quick text search spares most messages the parsing. Text that names the key but is not a
    // JSON object cannot be cut precisely, so it is withheld whole.
    if (!json.contains(QLatin1String("kx-token")))
        return json;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject())
        return QStringLiteral("<message withheld from the log>");
    QJsonObject object = doc.object();
    QJsonObject header = object.value(QStringLiteral("header")).toObject();
    if (header.contains(QStringLiteral("kx-token")))
        header.insert(QStringLiteral("kx-token"), QString());
    object.insert(QStringLiteral("header"), header);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Fills in the scheme's default port, so an https address without a port equals the same one with
// :443. Other schemes without a port give -1.
int portOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // An empty scheme never matches, so two empty URLs do not count as the same origin.
    return !a.scheme().isEmpty() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}
} // namespace

// The comma expression runs ensure() before the base class is constructed and then yields parent
// as the argument. Moved into the body, the call would come after the engine view already exists.
PWebEngineView::PWebEngineView(QWidget *parent)
    : QWebEngineView((KX::SharedGLContext::ensure(), parent))
{
    WYX_DEFINES::registerH5CmdMetaType();
    QWebEngineProfile *profile = page()->profile();
    ensureUserAgentMarker(profile);
    LOG_DEBUG(QStringLiteral("PWebEngineView:page()->profile()->httpUserAgent()=%1").arg(profile->httpUserAgent()));
    connect(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal, this,
            &PWebEngineView::onPublicSignal);
    // load makes this connection again for the page's current profile; the unique type keeps one
    // request from calling the slot twice.
    connect(profile, &QWebEngineProfile::downloadRequested, this, &PWebEngineView::onDownloadRequested,
            Qt::UniqueConnection);
}

PWebEngineView::~PWebEngineView()
{
    // The console is created without a parent, so nothing else here would delete it. If it was
    // never opened or is already gone, the pointer is null and the delete does nothing.
    delete m_scriptInput.data();
}

QString PWebEngineView::userAgentMarker()
{
    return QStringLiteral(" quorvexPC");
}

void PWebEngineView::ensureUserAgentMarker(QWebEngineProfile *profile)
{
    const QString agent = profile->httpUserAgent();
    // Views can share a profile and load calls this each time, so without the check the marker
    // would be appended again and again.
    if (!agent.contains(userAgentMarker(), Qt::CaseSensitive))
        profile->setHttpUserAgent(agent + userAgentMarker());
}

void PWebEngineView::load(const QUrl &url)
{
    LOG_INFO(QStringLiteral("url=%1").arg(loggableUrl(url)));
    QWebEnginePage *currentPage = page();
    // A page set by the owner may live on a profile of its own; it gets the same treatment.
    ensureUserAgentMarker(currentPage->profile());
    connect(currentPage->profile(), &QWebEngineProfile::downloadRequested, this,
            &PWebEngineView::onDownloadRequested, Qt::UniqueConnection);
    QWebEngineView::load(url);
    connect(currentPage, &QWebEnginePage::featurePermissionRequested, this,
            &PWebEngineView::onFeaturePermissionRequested, Qt::UniqueConnection);
    // The bridge is built once per view and reused by later loads, so its signals are connected
    // only once.
    if (!m_context) {
        m_context = new KX::WebEngineJsContext(this);
        m_channel = new QWebChannel(this);
        m_channel->registerObject(QStringLiteral("context"), m_context);
        connect(m_context, &KX::WebEngineJsContext::recvdMsg, this, &PWebEngineView::slotRecvdMsg);
        connect(m_context, &KX::WebEngineJsContext::recvdJsonMsg, this, &PWebEngineView::recvdJsonObject);
    }
    // A page set since the last load does not have the channel yet and gets it here.
    if (currentPage->webChannel() != m_channel)
        currentPage->setWebChannel(m_channel);
    m_url = url;
}

void PWebEngineView::sendMsgToH5(const QString &json)
{
    LOG_DEBUG(QStringLiteral("msg=%1").arg(loggableMessage(json)));
    if (m_context)
        emit m_context->sendMessage(json);
}

QString PWebEngineView::sessionHeaderMessage()
{
    QJsonObject object;
    object.insert(QStringLiteral("cmd"), WYX_DEFINES::H5CmdSessionHeaders);
    object.insert(QStringLiteral("header"), PCourseManager::getInstance()->getRequestHeaderObject());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void PWebEngineView::onPublicSignal(int signalId, QVariant value)
{
    Q_UNUSED(value)
    if (signalId != PSignalMiddleware::SIG_TOKEN_RENEWED && signalId != PSignalMiddleware::SIG_ORGANIZATION_CHANGED)
        return;
    // The session token goes only to pages of the service's own hosts.
    QUrl current = page()->url();
    // Before a first page is in place the page's own address is empty, so the address given to
    // load is judged instead.
    if (current.isEmpty())
        current = m_url;
    if (!PWebManager::getInstance()->isTrustedUrl(current)) {
        LOG_INFO(QStringLiteral("header message withheld,host=%1").arg(current.host()));
        return;
    }
    sendMsgToH5(sessionHeaderMessage());
}

void PWebEngineView::onFeaturePermissionRequested(QUrl securityOrigin, QWebEnginePage::Feature feature)
{
    LOG_DEBUG(QStringLiteral("securityOrigin=%1,feature=%2")
                  .arg(securityOrigin.toString(), enumName(feature)));
    // The request is compared with the address given to load, not with where the page is now. An
    // origin reached later by following a link is therefore denied unless it is the same one.
    const bool granted = grantsPermission(securityOrigin, m_url);
    page()->setFeaturePermission(securityOrigin, feature,
                                 granted ? QWebEnginePage::PermissionGrantedByUser
                                         : QWebEnginePage::PermissionDeniedByUser);
}

bool PWebEngineView::grantsPermission(const QUrl &securityOrigin, const QUrl &pageUrl)
{
    return sameOrigin(securityOrigin, pageUrl) && PWebManager::getInstance()->isTrustedUrl(securityOrigin);
}

QString PWebEngineView::downloadSuffix(const QString &path)
{
    // Takes at most ten characters after the last dot: "a.tar.gz" gives "gz". A path without a dot
    // gives its own first ten characters.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return path.left(10);
    return path.mid(dot + 1, 10);
}

void PWebEngineView::onDownloadRequested(QWebEngineDownloadItem *download)
{
    if (!download)
        return;
    // Every view hears the shared profile: the view that shows the requesting page answers,
    // and a download of no view's page is answered by the first view that hears it.
    if (download->page() && download->page() != page())
        return;
    // Skips an item that another view has already taken or that is past the stage where it can be
    // accepted.
    if (download->property(kHandledProperty).toBool()
        || download->state() != QWebEngineDownloadItem::DownloadRequested)
        return;
    // Marked before the dialog opens, so another view that hears of the same item returns early
    // and the user is asked only once.
    download->setProperty(kHandledProperty, true);

    const QString proposed = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    LOG_DEBUG(QStringLiteral("downPath=%1").arg(proposed));
    connect(download, &QWebEngineDownloadItem::finished, this, [this, download] {
        if (download->state() == QWebEngineDownloadItem::DownloadCompleted)
            KX::ToastWidget::showToast(this, KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_DOWNLOAD_SUCCEED")),
                                       3000);
    });
    // The path is put together again on completion because the dialog below may have changed both
    // directory and name since the proposal.
    connect(download, &QWebEngineDownloadItem::stateChanged, this,
            [download](QWebEngineDownloadItem::DownloadState state) {
                LOG_DEBUG(QStringLiteral("state=%1").arg(enumName(state)));
                if (state == QWebEngineDownloadItem::DownloadInterrupted)
                    LOG_INFO(QStringLiteral("item->interruptReason()=%1").arg(enumName(download->interruptReason())));
                // Saved where the user chose: the mode of the user's own files.
                if (state == QWebEngineDownloadItem::DownloadCompleted)
                    QFile::setPermissions(QDir(download->downloadDirectory()).filePath(download->downloadFileName()),
                                          KX::userFilePermissions());
            });

    // The dialog runs an event loop of its own, during which the item can be deleted. The guarded
    // pointer then turns null and the answer is dropped.
    const QPointer<QWebEngineDownloadItem> item(download);
    const QString answer = QFileDialog::getSaveFileName(
        this, KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SAVE_FILE")), proposed,
        QStringLiteral("Protocol File(.%1)").arg(downloadSuffix(proposed)));
    if (!item)
        return;
    // An empty answer means the user closed the dialog without choosing, so the download is
    // cancelled instead of being left waiting.
    if (answer.isEmpty()) {
        item->cancel();
        return;
    }
    const QFileInfo target(answer);
    // Directory and name have to be set before accept, because the engine takes no change of path
    // after it.
    item->setDownloadDirectory(target.absolutePath());
    item->setDownloadFileName(target.fileName());
    item->accept();
}

void PWebEngineView::slotRecvdMsg(QString msg)
{
    LOG_DEBUG(QStringLiteral("msg=%1").arg(WYX::payloadText(msg)));
    const QJsonDocument doc = QJsonDocument::fromJson(msg.toUtf8());
    // Text that is not a JSON object goes to the owner unchanged under number 0. An object whose
    // "cmd" is missing or not a number also ends up with 0, through the default branch.
    if (!doc.isObject()) {
        emit recvdH5Msg(WYX_DEFINES::H5CmdNotObject, msg);
        return;
    }
    const QJsonObject object = doc.object();
    const WYX_DEFINES::H5Cmd cmd = object.value(QStringLiteral("cmd")).toInt();
    switch (cmd) {
    case WYX_DEFINES::H5CmdOpenWindow:
        openWindow(object);
        break;
    case WYX_DEFINES::H5CmdCloseWindow:
        // The page names the window by its url text, the same text openWindow registers a view
        // under.
        PWebManager::getInstance()->closeWebView(object.value(QStringLiteral("url")).toString());
        break;
    case WYX_DEFINES::H5CmdCount:
        emit PSignalMiddleware::getInstance()->sigPublicSignal(PSignalMiddleware::SIG_PAGE_UNREAD_COUNT,
                                                               object.value(QStringLiteral("count")).toInt());
        break;
    case WYX_DEFINES::H5CmdPassthrough:
        emit sigPassthroughMsg(msg);
        break;
    default:
        emit recvdH5Msg(cmd, msg);
        break;
    }
}

void PWebEngineView::openWindow(const QJsonObject &object)
{
    QString title = object.value(QStringLiteral("title")).toString();
    const QString urlText = object.value(QStringLiteral("url")).toString();
    // A missing or non-numeric size reads as 0 and is replaced below: width 0 and height 400 open
    // a window of 600 by 400.
    const int width = object.value(QStringLiteral("width")).toInt();
    const int height = object.value(QStringLiteral("height")).toInt();
    const QUrl url(urlText, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // A page may open web pages only: never local files or script URLs.
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        LOG_WARNING(QStringLiteral("open window refused,scheme=%1").arg(scheme));
        return;
    }
    if (title.isEmpty())
        title = KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME"));

    // Without a parent the view is a window of its own, and the delete-on-close attribute is what
    // frees it.
    auto *view = new PWebEngineView(nullptr);
    view->setAttribute(Qt::WA_DeleteOnClose);
    // The new window shares the opener's profile, and with it the opener's cookies.
    if (view->page()->profile() != page()->profile())
        view->setPage(new QWebEnginePage(page()->profile(), view));
    // Comes after the page is replaced, since load attaches the channel and the permission
    // handling to whatever page is current.
    view->load(url);
    view->setWindowTitle(title);
    view->setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    view->resize(width < 1 ? kDefaultWindowSide : width, height < 1 ? kDefaultWindowSide : height);
    view->show();
    PWebManager::getInstance()->registerWebView(urlText, view);
}

bool PWebEngineView::event(QEvent *e)
{
    // The engine view draws and takes mouse input through a child widget that it adds itself.
    // Filtering each added child is what lets eventFilter see double clicks made on the page.
    if (e->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(e)->child();
        LOG_DEBUG(QStringLiteral("event=%1").arg(WYX::debugString(e)));
        if (child)
            child->installEventFilter(this);
    }
    return QWebEngineView::event(e);
}

bool PWebEngineView::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
        // Both keys must be held; other modifiers do not matter. The event is not consumed, so the
        // page still gets the double click.
        if ((QApplication::keyboardModifiers() & both) == both)
            openConsole();
    }
    return QWebEngineView::eventFilter(watched, e);
}

void PWebEngineView::openConsole()
{
    // Created on first use and kept for later, so text typed earlier is still there when the
    // console is opened again.
    if (!m_scriptInput) {
        m_scriptInput = new PTInputTextWidget(nullptr);
        connect(m_scriptInput, &PTInputTextWidget::sigRunTextChanged, this, &PWebEngineView::onJSChanged);
    }
    // Calling show on a window that is already visible has no effect, so it is hidden first to
    // make it appear anew.
    m_scriptInput->hide();
    m_scriptInput->show();
}

void PWebEngineView::onJSChanged(QString text)
{
    LOG_DEBUG(QStringLiteral("text=%1").arg(text));
    QWebEnginePage *currentPage = page();
    if (!currentPage)
        return;
    // The exact word "audio" toggles the page's sound; other text, even "audio " with a trailing
    // space, is run as script in the page.
    if (text == QLatin1String("audio"))
        currentPage->setAudioMuted(!currentPage->isAudioMuted());
    else
        currentPage->runJavaScript(text);
}

void PWebEngineView::closeEvent(QCloseEvent *e)
{
    // The manager is told before the base class handles the close, while the view still exists;
    // one opened by openWindow is deleted once it has closed.
    PWebManager::getInstance()->removeWebView(m_url.toString(), this);
    QWebEngineView::closeEvent(e);
}
