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
        // The item lives only during the emission.
        connect(m_sourcePicker, &CoursewareSourceWidget::fileSelected, this, &CanvasView::OnOpenFileSysFile);
        connect(m_sourcePicker, &CoursewareSourceWidget::webCoursewareSelected, this,
                &CanvasView::OpenExtensionCourseware);
    }
    m_sourcePicker->show();
    m_sourcePicker->raise();
    return m_sourcePicker;
}

} // namespace KX
