#include "sensitywordutility.h"

#include "pdownloadmanager.h"
#include "ppathmanager.h"
#include "sensitywordtree.h"
#include "serverconfig.h"
#include "wyxlog.h"

#include <QFile>

namespace KX {

namespace {
constexpr int kSensityWordsEndpoint = 55;

// Far above any real list (the built-in one is some 45 KB of short words): a list past these is
// no word list, and loading it would cost minutes and gigabytes.
constexpr qint64 kMaxListBytes = 4 * 1024 * 1024;
constexpr int kMaxWordChars = 64;
// The longest line that can still be a word: UTF-8 takes at most 4 bytes a character, plus its end.
constexpr qint64 kMaxLineBytes = kMaxWordChars * 4 + 2;
}

const QString SensityWordUtility::kBuiltInListPath = QStringLiteral(":/SensityWords/sensi_words.txt");
const QString SensityWordUtility::kListFileName = QStringLiteral("sensi_words.txt");

SensityWordUtility::SensityWordUtility(QObject *parent) : QThread(parent) {}

SensityWordUtility::~SensityWordUtility()
{
    // The owner stops and waits too; this keeps a utility destroyed alone from killing a
    // running thread.
    RequestStop();
    wait();
}

void SensityWordUtility::StartDownload()
{
    const QString localPath = PPathManager::getInstance()->joinCachePath(kListFileName);
    const QString url = ServerConfig::GetInstance().GetUrl(kSensityWordsEndpoint);
    PDownloadManager *manager = PDownloadManager::getInstance();
    connect(manager, &PDownloadManager::sigDownloadStatusChanged, this,
            &SensityWordUtility::onDownloadStatusChanged, Qt::UniqueConnection);
    downloading_ = true;
    download_id_ = manager->downloadFile(url, localPath, false);
}

void SensityWordUtility::onDownloadStatusChanged(const WYXHttp::DownloadStatusData &data)
{
    if (!downloading_ || !data.finished || !(data.id == download_id_))
        return;
    list_path_ = data.success ? download_id_.file_save_path : kBuiltInListPath;
    LOG_INFO(QStringLiteral("sensitive words:success=%1,path=%2").arg(data.success).arg(list_path_));
    if (!IsLoaded())
        start();
}

QString SensityWordUtility::CheckText(const QString &text) const
{
    if (!IsLoaded() || !word_tree_)
        return QString();
    return QString::fromStdWString(word_tree_->ContainSensityWord(text.toStdWString()));
}

void SensityWordUtility::RequestStop()
{
    stop_requested_.store(true);
}

bool SensityWordUtility::LoadWords(QIODevice *device, Base::SensityWordTree *tree, const std::atomic<bool> &stop,
                                   QString *refusal)
{
    for (;;) {
        if (stop.load())
            return true;
        // One byte more than a word may take, so that a longer line shows without reading it whole.
        const QByteArray line = device->readLine(kMaxLineBytes + 1);
        if (line.isEmpty())
            return false;
        // With its size: Qt's QByteArray overload would end the line at a NUL byte.
        QString word = QString::fromUtf8(line.constData(), line.size());
        if (word.endsWith(QLatin1Char('\n')))
            word.chop(1);
        if (word.endsWith(QLatin1Char('\r')))
            word.chop(1);
        if (line.size() > kMaxLineBytes || word.size() > kMaxWordChars) {
            *refusal = QStringLiteral("line over %1 characters at offset %2").arg(kMaxWordChars).arg(device->pos() - line.size());
            return false;
        }
        tree->AddSensityWord(word.toStdWString());
    }
}

QString SensityWordUtility::LoadList(const QString &path, std::shared_ptr<Base::SensityWordTree> &tree, bool *stopped)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable:%1").arg(file.errorString());
    if (file.size() > kMaxListBytes)
        return QStringLiteral("size=%1 over %2").arg(file.size()).arg(kMaxListBytes);
    auto loaded = std::make_shared<Base::SensityWordTree>();
    QString refusal;
    *stopped = LoadWords(&file, loaded.get(), stop_requested_, &refusal);
    if (!refusal.isEmpty())
        return refusal;
    tree = loaded;
    return QString();
}

void SensityWordUtility::run()
{
    std::shared_ptr<Base::SensityWordTree> tree;
    bool stopped = false;
    QString refusal = LoadList(list_path_, tree, &stopped);
    if (!refusal.isEmpty() && list_path_ != kBuiltInListPath) {
        // A served list that is no word list must not leave the chat without one.
        LOG_ERROR(QStringLiteral("sensitive words refused:path=%1,reason=%2,using=%3")
                      .arg(list_path_, refusal, kBuiltInListPath));
        list_path_ = kBuiltInListPath;
        refusal = LoadList(list_path_, tree, &stopped);
    }
    if (!refusal.isEmpty()) {
        LOG_ERROR(QStringLiteral("sensitive words unreadable:path=%1,reason=%2").arg(list_path_, refusal));
        return;
    }
    // Links built here, so queries on the GUI thread only read the tree.
    tree->Prepare();
    word_tree_ = tree;
    LOG_INFO(QStringLiteral("sensitive words loaded:path=%1,words=%2,stopped=%3")
                 .arg(list_path_)
                 .arg(qulonglong(tree->WordCount()))
                 .arg(stopped));
    loaded_.store(true, std::memory_order_release);
}

} // namespace KX
