#include "selection/finishedphoto.h"

#include "photos/imagedata.h"

#include <QList>

bool FinishedPhoto::edit(const QString &name, const std::function<void(Image &)> &edit)
{
    ImageData *library = ImageData::getInstance();
    QList<QList<Image> *> lists { &library->GetSeletedImages() };
    // The 已选 and 未选 lists are reachable only while 成品 is the library's album; otherwise
    // they are rebuilt from the finished list when 成品 is shown again.
    if (library->getType() == PHOTO_FINE)
        lists << &library->getImagelist(SELE_USED) << &library->getImagelist(SELE_UNUSED);

    bool found = false;
    Image edited;
    for (QList<Image> *photos : qAsConst(lists)) {
        for (Image &photo : *photos) {
            if (photo.GetImageName() != name)
                continue;
            edit(photo);
            edited = photo;
            found = true;
        }
    }
    if (!found)
        return false;

    bool recorded = false;
    for (Image &record : ImageData::changedImages) {
        if (record.GetImageName() == name) {
            edit(record);
            recorded = true;
        }
    }
    if (!recorded)
        ImageData::changedImages.append(edited);
    return true;
}
