/*
 * Makes temporary ids: text takes a strictly increasing millisecond, while attachments add a
 * counter, as in "1000-0" then "1000-1".
 */
#include "features/workspace/presentation/controllers/send/ids_temporales.h"

#include "core/clock.h"

namespace tolvan {

QString IdsTemporales::paraTexto() { return QString::number(reloj_.ahora()); }

QString IdsTemporales::paraAdjunto() {
    return QString::number(clock_.now()) + QLatin1Char('-') + QString::number(contador_++);
}

}  // namespace tolvan
