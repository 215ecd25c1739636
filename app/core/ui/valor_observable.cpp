#include "core/ui/valor_observable.h"

namespace tolvan {

AvisoDeValor::AvisoDeValor(QObject* parent) : QObject(parent) {}

AvisoDeValor::~AvisoDeValor() = default;

}  // namespace tolvan
