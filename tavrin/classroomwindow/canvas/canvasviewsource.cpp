// The canvas's side of the courseware source picker: opening what was picked.
#include "canvasview.h"

#include "coursewarebasewidget.h"
#include "coursewaresourcewidget.h"
#include "fileitem.h"
#include "ploginmanager.h"
#include "wyxlog.h"

#include <QUrl>

namespace KX {

CoursewareSourceWidget *CanvasView::CoursewareSource() const { return m_sourcePicker.data(); }

CoursewareSourceWidget *CanvasView::ShowCoursewareSource()
{
    if (!m_sourcePicker) {
        m_sourcePicker = new CoursewareSourceWidget(this);
        connect(m_sourcePicker, &CoursewareSourceWidget::fileSelected, this, [this](const FileItem *item) {
            // The item lives only during the emission.
            if (item)
                OpenCloudFile(*item);
        });
        connect(m_sourcePicker, &CoursewareSourceWidget::webCoursewareSelected, this,
                [this](QString url, QString courseName, int gameType) {
                    OpenWebCourseware(url, courseName, gameType);
                });
    }
    m_sourcePicker->show();
    m_sourcePicker->raise();
    return m_sourcePicker;
}

CoursewareBaseWidget *CanvasView::OpenCloudFile(const FileItem &item)
{
    const int type = TypeFromFileName(item.getName());
    if (type == CoursewareUnknown) {
        LOG_WARNING(QStringLiteral("picked file has no courseware type:name=%1").arg(item.getName()));
        return nullptr;
    }
    CoursewareInfo info;
    info.id = NextCoursewareId();
    info.zorder = NextZOrder();
    info.operable = IsLocalOperable();
    info.pen_operable = IsLocalPenOperable();
    info.uid = PLoginManager::getInstance()->getInfo().uid;
    info.type = type;
    info.net_path = item.getPath();
    info.file_name = item.getName();
    info.original_file_url = item.getUrl();
    info.converted_file_url = item.getTransUrl();
    info.zip_file_url = item.zipUrl();
    info.is_public = item.isPublic();
    PreferConvertedMediaUrl(info);
    CoursewareBaseWidget *view = CreateCWWidget(info);
    if (!view)
        return nullptr;
    view->SetOperable(info.operable);
    view->SetPenOperable(info.pen_operable);
    SetCurrDisplayWidget(view);
    SyncCoursewareMeta(view);
    emit coursewareOpened(info.id);
    return view;
}

CoursewareBaseWidget *CanvasView::OpenWebCourseware(const QString &url, const QString &courseName, int gameType)
{
    const QUrl page(url);
    const QString scheme = page.scheme().toLower();
    // The page comes from an outside source page: anything but a web address stays closed.
    if (!page.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || page.host().isEmpty()) {
        LOG_WARNING(QStringLiteral("picked web courseware refused:scheme=%1").arg(scheme));
        return nullptr;
    }
    for (CoursewareBaseWidget *view : GetCoursewares()) {
        const CoursewareInfo &open = view->GetCoursewareInfo();
        if (open.type == CoursewareWeb || open.original_file_url == url) {
            if (m_sourcePicker)
                m_sourcePicker->showOnlyOneWebCoursewareTip();
            return nullptr;
        }
    }
    CoursewareInfo info;
    info.id = NextCoursewareId();
    info.zorder = NextZOrder();
    info.operable = IsLocalOperable();
    info.pen_operable = IsLocalPenOperable();
    info.uid = PLoginManager::getInstance()->getInfo().uid;
    info.type = CoursewareWeb;
    info.file_name = courseName;
    info.original_file_url = url;
    info.source_kind = gameType;
    CoursewareBaseWidget *view = CreateCWWidget(info);
    if (!view)
        return nullptr;
    view->SetOperable(info.operable);
    view->SetPenOperable(info.pen_operable);
    SetCurrDisplayWidget(view);
    SyncCoursewareMeta(view);
    emit coursewareOpened(info.id);
    if (m_sourcePicker)
        m_sourcePicker->close();
    return view;
}

} // namespace KX
