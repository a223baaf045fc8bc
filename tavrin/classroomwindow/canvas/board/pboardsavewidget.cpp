/*
 * Previews a saved board file and stores it in one of three ways chosen by button: upload to the
 * cloud disk, a local board file or a PNG picture. setDataFile loads the preview and must come
 * before a save, since the cloud save renames that file and the other two write out what the
 * preview holds. Local saves report their result at once; an upload is remembered by path in
 * m_uploadingFiles and reported when the shared upload model signals its end.
 */
#include "pboardsavewidget.h"

#include "boardcolor.h"
#include "boardscene.h"
#include "filesystemuploadtablemodel.h"
#include "klocale.h"
#include "localrecordcontrol.h"
#include "plainboardview.h"
#include "ppathmanager.h"
#include "privatefiles.h"
#include "puengine.h"
#include "puicontextvbutton.h"
#include "ui_pboardsavewidget.h"
#include "uploadfileinfoitem.h"
#include "viewsize.h"
#include "wyxlog.h"

#include <QDateTime>
#include <QLayout>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace KX {

namespace {
constexpr int kLogicalPageHeight = 10800;
constexpr int kPictureWidth = 1080;

QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

QString sizeText(const QSize &size) { return QString("%1x%2").arg(size.width()).arg(size.height()); }
} // namespace

PBoardSaveWidget::PBoardSaveWidget(QWidget *parent) : QWidget(parent), ui(new Ui::PBoardSaveWidget)
{
    ui->setupUi(this);
    // The leading dot limits the rule to plain QWidget objects, so subclasses placed inside, such
    // as the preview, keep their own background.
    ui->widget_view->setStyleSheet(QStringLiteral(".QWidget{background:transparent}"));

    struct Button
    {
        PUIconTextVButton *button;
        // The number a click brings back; getSaveFilePath, onClicked and sigSaveFinished use the
        // same one: 0 cloud, 1 local file, 2 picture.
        int id;
        const char *text;
        const char *icon;
    };
    const Button buttons[] = {
        {ui->btn_icloud, 0, "IDS_SAVE_TO_ICLOUD", ":/style/svg//board/btn_bs_icloud.svg"},
        {ui->btn_local, 1, "IDS_SAVE_TO_LOCAL", ":/style/svg/board/btn_bs_local.svg"},
        {ui->btn_pic, 2, "IDS_SAVE_TO_PIC", ":/style/svg//board/btn_bs_pic.svg"},
    };
    for (const Button &b : buttons) {
        b.button->setFixedSize(94, 94);
        b.button->setId(b.id);
        b.button->setText(ids(b.text));
        b.button->setIconPath(PUEngine::getSkinPath(QLatin1String(b.icon)));
        b.button->setStyleSheet(QString());
        PUEngine::setObjectNameAndRepolish(b.button, QStringLiteral("PUIconButton1"));
        connect(b.button, &PUClickedWidget::sigClicked, this, &PBoardSaveWidget::onClicked);
    }
    // The model is shared, so uploads started elsewhere are signalled here too; the slots pick out
    // their own by path.
    connect(FileSystemUploadTableModel::getInstance(), &FileSystemUploadTableModel::oneTaskFinished, this,
            &PBoardSaveWidget::onOneTaskFinished);
    connect(FileSystemUploadTableModel::getInstance(), &FileSystemUploadTableModel::oneTaskFailed, this,
            &PBoardSaveWidget::onOneTaskFailed);
}

PBoardSaveWidget::~PBoardSaveWidget() { delete ui; }

PlainBoardView *PBoardSaveWidget::view()
{
    // Made at the first save: every canvas has this widget, few ever show it.
    if (m_view)
        return m_view;
    // Created without a parent; the layout below hands it to widget_view, which then owns it.
    m_view = new PlainBoardView;
    m_view->setWatermarkEnabled(false);
    m_view->setSceneOption(false);
    auto *layout = new QVBoxLayout(ui->widget_view);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Shown with the widget now rather than later from the event loop, so that a preview loaded
    // into a dialog that is already up gets its size at once.
    m_view->show();
    m_view->setBackgroundBrush(QColor(PUEngine::getThemeColor(QStringLiteral("#F6F6F6"))));
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setPageToolbarVisible(false);
    m_view->setOperable(false);
    m_view->setPenOperable(false);
    return m_view;
}

QWidget *PBoardSaveWidget::button(int id) const
{
    switch (id) {
    case 0: return ui->btn_icloud;
    case 1: return ui->btn_local;
    case 2: return ui->btn_pic;
    default: return nullptr;
    }
}

void PBoardSaveWidget::setCourseName(const QString &name) { m_courseName = name; }

void PBoardSaveWidget::setBackgroundColor(const QColor &color)
{
    LOG_INFO(QString("color=%1").arg(colorToLogString(color)));
    // Both brushes are needed: the view paints the preview with its own, while the picture is
    // rendered from the scene with the scene's.
    if (view()->scene())
        view()->scene()->setBackgroundBrush(color);
    view()->setBackgroundBrush(color);
}

void PBoardSaveWidget::setDataFile(const QString &path)
{
    m_dataFile = path;
    // A dialog shown just now has not been laid out yet: the preview needs its own size first.
    for (QWidget *each = this; each; each = each->isWindow() ? nullptr : each->parentWidget()) {
        if (each->layout())
            each->layout()->activate();
    }
    // Logical board coordinates map onto the local view size: the preview's for this load.
    const QSize local = GetLocalViewSize();
    // The size is shared by the whole canvas, so it has to be put back below; a return added in
    // between would leave other views converting with the preview's size.
    SetLocalViewSize(view()->width(), view()->height());
    view()->scrollTo(0);
    const int loaded = view()->loadDataFromFile(path, false);
    // Adds a margin of 108 below the content, and shows at least one page: a loaded value of 10000
    // gives 10800, and 21492 gives 21600.
    const int y = qMax(loaded + 108, kLogicalPageHeight);
    QRectF rect = view()->sceneRect();
    // Turns the logical height into scene units: at a page height of 540, 21600 becomes 1080, two
    // pages. The 64-bit product keeps a long board from overflowing.
    rect.setHeight(qint64(y) * view()->pageHeight() / kLogicalPageHeight);
    LOG_INFO(QStringList({QString("view()->size()=%1").arg(sizeText(view()->size())),
                          QString("size=%1").arg(sizeText(local)), QString("filePath=%1").arg(path),
                          QString("rect=%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()),
                          QString("y=%1").arg(y)})
                 .join(","));
    view()->setSceneRect(rect);
    SetLocalViewSize(local.width(), local.height());
}

QString PBoardSaveWidget::getSaveFilePath(int id)
{
    // The course name comes from the service: it may only name the file, never its folder.
    const QString baseName = QString("%1_%2").arg(SafeFileNamePart(m_courseName),
                                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    // The cloud copy stays in the data file's folder, so saving it is a plain rename, and the user
    // is asked nothing.
    if (id == 0)
        return QString("%1/%2.%3").arg(QFileInfo(m_dataFile).absolutePath(), baseName, QStringLiteral("bs"));
    if (id != 1 && id != 2) {
        LOG_WARNING(QStringList({"id is not support", ":", QString("id=%1").arg(id)}).join(""));
        return QString();
    }
    const QString suffix = id == 1 ? QStringLiteral("bs") : QStringLiteral("png");
    // Documents is just the starting point; later saves open in the folder chosen last.
    if (m_dataLocalDefalutPath.isEmpty())
        m_dataLocalDefalutPath = PPathManager::getInstance()->standardLocation(QStandardPaths::DocumentsLocation);
    const QString defaultPath = QString("%1/%2.%3").arg(m_dataLocalDefalutPath, baseName, suffix);
    const QString filePath = QFileDialog::getSaveFileName(window(), ids("IDS_SAVE_DATA"), defaultPath,
                                                          QString("Data (*.%1)").arg(suffix));
    // A cancelled dialog gives an empty path and leaves the remembered folder as it was.
    if (!filePath.isEmpty()) {
        m_dataLocalDefalutPath = QFileInfo(filePath).absolutePath();
        LOG_INFO(QStringList({QString("filePath=%1").arg(filePath),
                              QString("m_dataLocalDefalutPath=%1").arg(m_dataLocalDefalutPath),
                              QString("baseName=%1").arg(baseName), QString("defaultPath=%1").arg(defaultPath)})
                     .join(","));
    }
    return filePath;
}

void PBoardSaveWidget::onClicked(PUClickedWidget::ID id)
{
    const QString filePath = getSaveFilePath(id.id);
    LOG_INFO(QStringList({QString("id.id=%1").arg(id.id), QString("filePath=%1").arg(filePath)}).join(","));
    // Covers a cancelled file dialog as well as an unsupported id.
    if (filePath.isEmpty())
        return;
    switch (id.id) {
    case 0: {
        // Saved within the same second, the file has its cloud name already.
        if (filePath != m_dataFile && !QFile::rename(m_dataFile, filePath)) {
            LOG_WARNING(QStringList({"rename file path error", ":", QString("filePath=%1").arg(filePath)}).join(""));
            emit sigNeedClose();
            return;
        }
        FileSystemUploadTableModel::getInstance()->addLocalFiles(QString("/%1/").arg(ids("IDS_BOARD_DATA")), filePath,
                                                                 false);
        // This path is how the upload slots recognise the file later. They report the result, so
        // no sigSaveFinished is sent here.
        m_uploadingFiles.append(filePath);
        emit sigNeedClose();
        break;
    }
    case 1: {
        // Asked before saving, because afterwards the file exists either way. A file that was
        // already there keeps its permissions.
        const bool existed = QFileInfo::exists(filePath);
        const bool ok = view()->saveDataToFile(filePath) >= 0;
        // A file of the user's own choosing gets the mode their other files get.
        if (ok && !existed)
            QFile::setPermissions(filePath, userFilePermissions());
        emit sigNeedClose();
        emit sigSaveFinished(1, ok);
        break;
    }
    case 2: {
        view()->verticalScrollBar()->setValue(0);
        const QRectF scene = view()->sceneRect();
        // The height follows the scene's proportions: a scene of 800 x 1200 gives 1080 x 1620. An
        // empty scene gives height 0 and so a null image, which is reported as a failed save.
        const int height = scene.width() > 0 ? int(scene.height() * kPictureWidth / scene.width()) : 0;
        QImage image(kPictureWidth, height, QImage::Format_ARGB32);
        bool ok = false;
        if (!image.isNull()) {
            // A new QImage holds undefined pixels, which would show wherever nothing is painted.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            if (view()->scene())
                view()->scene()->render(&painter, QRectF(image.rect()), scene);
            const QImage mark = QImage(QStringLiteral(":/style/png/logo_watermark.png"))
                                    .scaled(98, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // The logo goes 40 pixels from the left and 36 above the bottom: in a picture 1620
            // high, its top is at 1552.
            painter.drawImage(40, image.height() - mark.height() - 36, mark);
            // Painting has to be finished before the image is written out.
            painter.end();
            // Over an earlier picture only once the new one is whole.
            QSaveFile file(filePath);
            // The user may have typed another suffix, which then selects the format; a name
            // without one is written as PNG.
            const QByteArray format = QFileInfo(filePath).suffix().toLatin1();
            const bool existed = QFileInfo::exists(filePath);
            // The checks run in order, so commit is reached only after a full write. If opening or
            // encoding fails, QSaveFile drops its temporary file and an earlier picture stays as
            // it was.
            ok = file.open(QIODevice::WriteOnly) && image.save(&file, format.isEmpty() ? "png" : format.constData())
                 && file.commit();
            if (ok && !existed)
                QFile::setPermissions(filePath, userFilePermissions());
        }
        LOG_INFO(QStringList({QString("filePath=%1").arg(filePath), QString("image.size()=%1").arg(sizeText(image.size())),
                              QString("ok=%1").arg(ok)})
                     .join(","));
        emit sigNeedClose();
        emit sigSaveFinished(2, ok);
        break;
    }
    default: break;
    }
}

void PBoardSaveWidget::onOneTaskFinished(const UploadFileInfoItem *item)
{
    if (!item)
        return;
    const int at = m_uploadingFiles.indexOf(item->localPath());
    if (at < 0)
        return;
    // Forgetting the path makes a repeated signal for the same upload go unnoticed.
    m_uploadingFiles.removeAt(at);
    const QString filePath = item->localPath();
    // A finished task can still carry an error code, so both are checked before the save counts as
    // successful.
    const bool succeeded = item->isFinished() && item->errorCode() == 0;
    QFile::remove(filePath);
    LOG_INFO(QStringList({QString("filePath=%1").arg(filePath), QString("item->isSucceed()=%1").arg(succeeded),
                          QString("item->err()=%1").arg(item->errorCode()),
                          QString("item->errMsg()=%1").arg(item->errorText())})
                 .join(","));
    emit sigSaveFinished(0, succeeded);
}

void PBoardSaveWidget::onOneTaskFailed(const UploadFileInfoItem *item)
{
    // Told at once; the file stays, and stays awaited, for a retry from the upload list.
    if (!item || !m_uploadingFiles.contains(item->localPath()))
        return;
    LOG_WARNING(QStringList({QString("filePath=%1").arg(item->localPath()), QString("item->err()=%1").arg(item->errorCode()),
                             QString("item->errMsg()=%1").arg(item->errorText())})
                    .join(","));
    // A retry that succeeds later is reported by onOneTaskFinished, so a receiver may get a
    // failure and then a success for one save.
    emit sigSaveFinished(0, false);
}

} // namespace KX
