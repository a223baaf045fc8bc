#include <QtTest>
class TestFileSystemUploader : public QObject { Q_OBJECT };
QTEST_MAIN(TestFileSystemUploader)
#include "tst_filesystemuploader.moc"
