/*
 * Opens preview windows for cloud-disk files and keeps at most one live window per url, in one map
 * for audio and one for other files. A repeated request brings the existing window forward. The
 * windows have no parent, so closeAllPreviews is what ends them along with the page.
 */
#include "filesystempreviews.h"

#include "fileitem.h"
#include "paudiopreviewdialog.h"
#include "pfilepreviewdialog.h"

#include <QGuiApplication>
#include <QScreen>

namespace KX {
namespace {
// Both kinds of preview window go to the middle of the screen that shows the page's window.
void centerOnScreen(QWidget *page, QWidget *dialog)
{
    QWidget *top = page->window();
    // Gives null when the window's top-left corner lies on no screen, for example after it was
    // dragged past the edge.
    QScreen *screen = QGuiApplication::screenAt(top->mapToGlobal(QPoint(0, 0)));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // On a 1920 by 1080 screen at the origin the centre is (959, 539), so a 710 by 440 dialog goes
    // to (604, 319).
    dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}
} // namespace

FileSystemPreviews::FileSystemPreviews(QWidget *page) : QObject(page), m_page(page) {}

void FileSystemPreviews::install()
{
    // Must run before a page is constructed, since the page asks for its preview host in its
    // constructor.
    FileSystemPreviewHost::setMaker([](QWidget *page) -> FileSystemPreviewHost * { return new FileSystemPreviews(page); });
}

void FileSystemPreviews::openPreview(FileItem *item)
{
    if (item->type == 6) {
        // A closed dialog deletes itself and its guarded pointer turns null, so a stale entry
        // counts as absent and is overwritten below.
        QPointer<PAudioPreviewDialog> dialog = m_audio.value(item->url);
        if (dialog) {
            if (dialog->isMinimized()) {
                dialog->showNormal();
                return;
            }
            dialog->setFileInfo(item->url, item->path);
            dialog->raise();
            dialog->activateWindow();
            return;
        }
        auto *audio = new PAudioPreviewDialog(nullptr);
        audio->setAttribute(Qt::WA_DeleteOnClose);
        audio->setFileInfo(item->url, item->path);
        m_audio.insert(item->url, audio);
        centerOnScreen(m_page, audio);
        audio->show();
        audio->activateWindow();
        return;
    }
    QPointer<PFilePreviewDialog> dialog = m_files.value(item->url);
    if (dialog) {
        if (dialog->isMinimized()) {
            dialog->showNormal();
        } else {
            dialog->raise();
            dialog->activateWindow();
        }
        return;
    }
    auto *preview = new PFilePreviewDialog(nullptr);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setFileItem(item);
    m_files.insert(item->url, preview);
    // Sized before centring, because centerOnScreen works from the dialog's current width and
    // height.
    preview->resize(710, 440);
    centerOnScreen(m_page, preview);
    preview->show();
    preview->activateWindow();
}

void FileSystemPreviews::closeAllPreviews()
{
    for (const QPointer<PFilePreviewDialog> &dialog : m_files)
        if (dialog)
            dialog->close();
    for (const QPointer<PAudioPreviewDialog> &dialog : m_audio)
        if (dialog)
            dialog->close();
    m_files.clear();
    m_audio.clear();
}

} // namespace KX
