#pragma once

#include "downloadstatusdata.h"
#include "http_wyx/wyxhttptool.h"

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPushButton>

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;

namespace KX {

// One extension source as a checkable button; its two icons are fetched into the cache folder.
class TabWidget : public QPushButton
{
    Q_OBJECT
public:
    TabWidget(const WYXHttp::ExternalSource &source, QWidget *parent = nullptr);

    // The source's page address with the participant's identity in it.
    QString sourceUrl() const;
    const WYXHttp::ExternalSource &source() const { return m_source; }
    QIcon checkedIcon() const { return m_checkedIcon; }
    QIcon normalIcon() const { return m_normalIcon; }

    void downloadIcons();
    void onIconDownloadStatus(WYXHttp::DownloadStatusData data);

    // The cache file name of an icon address: only the last segment of the decoded name, so no
    // address can name a file outside the cache folder.
    static QString iconCacheName(const QString &iconUrl);
    static QString iconCachePath(const QString &iconUrl);

public slots:
    void onDownloadIconFinsihed(QString filePath);

protected:
    void checkStateSet() override;
    bool event(QEvent *e) override;

private:
    // The checked picture when highlighted, else the normal one; the other when it is missing.
    void showIcon(bool highlighted);

    WYXHttp::ExternalSource m_source;
    QIcon m_checkedIcon;
    QIcon m_normalIcon;
    WYXHttp::PDownloadId m_normalDownload;
    WYXHttp::PDownloadId m_checkedDownload;
};

// The row of extension sources above the source page: tabs centred between two stretches.
class CoursewareSourceTabBar : public QFrame
{
    Q_OBJECT
public:
    explicit CoursewareSourceTabBar(QWidget *parent = nullptr);

    const std::vector<TabWidget *> &tabs() const { return m_tabs; }

public slots:
    void updateTabs(QList<WYXHttp::ExternalSource> sources);
    void onTabClicked(QAbstractButton *btn);

signals:
    void tabClicked(QString url);

private:
    QHBoxLayout *m_layout = nullptr;
    QButtonGroup *m_group = nullptr;
    std::vector<TabWidget *> m_tabs;
};

} // namespace KX
