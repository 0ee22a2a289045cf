#include "thumbnailpass.h"

#include "photos/imageoperation.h"
#include "photos/thumbnailchain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThreadPool>

ThumbnailPass::Result ThumbnailPass::run(const QString &orderFolder)
{
    const QDir root(orderFolder);
    const QStringList names = QDir(root.filePath(QStringLiteral("照片")))
                                  .entryList({ QStringLiteral("*.jpg") }, QDir::Files, QDir::Name);
    QElapsedTimer timer;
    timer.start();
    for (const QString &name : names) {
        QThreadPool::globalInstance()->start([root, name] {
            const ThumbnailChain chain(root.filePath("照片/" + name), root.filePath("thumbnail2250/" + name),
                root.filePath("thumbnail/" + name), root.filePath("thumbnail100/" + name));
            ImageOperation::getThumb(chain.makeMissing(), QRect(), 100, false, 0);
        });
    }
    QThreadPool::globalInstance()->waitForDone();
    Result result;
    result.seconds = timer.nsecsElapsed() / 1e9;
    result.photos = names.size();
    return result;
}
