#include "devicedetectview.h"

#include "klocale.h"
#include "wyxlog.h"

#include <QLabel>
#include <QVBoxLayout>

namespace KX {

DeviceDetectView::DeviceDetectView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceDetectView"));
    auto *column = new QVBoxLayout(this);
    m_label = new QLabel(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_DEVICE_DETECT")), this);
    m_label->setObjectName(QStringLiteral("DeviceDetectViewIconLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    column->addWidget(m_label);
}

void DeviceDetectView::startDetect()
{
    m_detecting = true;
    LOG_INFO(QStringLiteral("DeviceDetectView:startDetect"));
}

void DeviceDetectView::stopDetect()
{
    if (!m_detecting)
        return;
    m_detecting = false;
    LOG_INFO(QStringLiteral("DeviceDetectView:stopDetect"));
}

} // namespace KX
