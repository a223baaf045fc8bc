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

bool SensityWordUtility::LoadWords(QIODevice *device, Base::SensityWordTree *tree, const std::atomic<bool> &stop)
{
    for (;;) {
        if (stop.load())
            return true;
        const QByteArray line = device->readLine();
        if (line.isEmpty())
            return false;
        // With its size: Qt's QByteArray overload would end the line at a NUL byte.
        QString word = QString::fromUtf8(line.constData(), line.size());
        if (word.endsWith(QLatin1Char('\n')))
            word.chop(1);
        if (word.endsWith(QLatin1Char('\r')))
            word.chop(1);
        tree->AddSensityWord(word.toStdWString());
    }
}

void SensityWordUtility::run()
{
    QFile file(list_path_);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_ERROR(QStringLiteral("sensitive words unreadable:path=%1,reason=%2").arg(list_path_, file.errorString()));
        return;
    }
    auto tree = std::make_shared<Base::SensityWordTree>();
    const bool stopped = LoadWords(&file, tree.get(), stop_requested_);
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
