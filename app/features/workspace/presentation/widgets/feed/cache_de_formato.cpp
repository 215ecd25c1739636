#include "features/workspace/presentation/widgets/feed/cache_de_formato.h"

namespace tolvan {

std::shared_ptr<const Tramos> CacheDeFormato::tramosDe(const QString& id, const QString& text,
                                                       const EstiloDeTramo& base, const QColor& acento,
                                                       const QStringList& nombresDeMiembros) {
    if (const Entrada* e = entradas_.object(id)) {
        if (e->text == text && e->base == base && e->acento == acento && e->nombres == nombresDeMiembros)
            return e->tramos;
    }
    ++formateados_;
    auto tramos =
        std::make_shared<const Tramos>(FormatoDeMensaje::_spansForMessage(text, base, acento, nombresDeMiembros));
    entradas_.insert(id, new Entrada{text, base, acento, nombresDeMiembros, tramos});
    return tramos;
}

}  // namespace tolvan
