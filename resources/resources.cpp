/*
 * Loads the images collection into Qt's resource system; addFrontDlg calls this before loading its
 * toolbar icons.
 */
#include "resources/resources.h"

#include <QtGlobal>

void initResources()
{
    Q_INIT_RESOURCE(images);
}
