#pragma once

#include "filesystempreviewhost.h"

#include <QMap>
#include <QObject>
#include <QPointer>

class PAudioPreviewDialog;
class PFilePreviewDialog;

namespace KX {

// The previews of one cloud-disk page: one window per file, brought forward when opened again.
class FileSystemPreviews : public QObject, public FileSystemPreviewHost
{
    Q_OBJECT
public:
    explicit FileSystemPreviews(QWidget *page);

    // Makes every new cloud-disk page open its previews here; the main window calls it.
    static void install();

    void openPreview(FileItem *item) override;
    void closeAllPreviews() override;

    QList<QPointer<PFilePreviewDialog>> filePreviews() const { return m_files.values(); }
    QList<QPointer<PAudioPreviewDialog>> audioPreviews() const { return m_audio.values(); }

private:
    QWidget *m_page;
    QMap<QString, QPointer<PFilePreviewDialog>> m_files;
    QMap<QString, QPointer<PAudioPreviewDialog>> m_audio;
};

} // namespace KX
