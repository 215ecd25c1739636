/*
 * Formats message texts and hands out the result as shared, read-only data. An entry answers only
 * if every input it was made from still matches; otherwise it is made again and replaces the old
 * one.
 */
#include "features/workspace/presentation/widgets/feed/cache_de_formato.h"

namespace tolvan {

TextoFormateado TextoFormateado::de(Tramos tramos) {
    TextoFormateado r;
    // The plain text has to be taken before the runs are moved out below.
    r.plano = FormatoDeMensaje::textoDe(tramos);
    r.emojis = emojisDe(r.plano);
    r.tramos = std::move(tramos);
    return r;
}

std::shared_ptr<const TextoFormateado> CacheDeFormato::formateado(const QString& id, const QString& text,
                                                                  const EstiloDeTramo& base, const QColor& acento,
                                                                  const QStringList& nombresDeMiembros) {
    if (const Entrada* e = entradas_.object(id)) {
        if (e->text == text && e->base == base && e->acento == acento && e->nombres == nombresDeMiembros)
            return e->formateado;
    }
    ++formateados_;
    auto f = std::make_shared<const TextoFormateado>(
        TextoFormateado::de(FormatoDeMensaje::_spansForMessage(text, base, acento, nombresDeMiembros)));
    // The cache owns the entry and deletes any earlier one under this id; callers still holding
    // the old text keep it through their shared pointer. Each entry costs 1, so the capacity
    // counts messages.
    entradas_.insert(id, new Entrada{text, base, acento, nombresDeMiembros, f});
    return f;
}

std::shared_ptr<const Tramos> CacheDeFormato::tramosDe(const QString& id, const QString& text,
                                                       const EstiloDeTramo& base, const QColor& acento,
                                                       const QStringList& nombresDeMiembros) {
    auto f = formateado(id, text, base, acento, nombresDeMiembros);
    // Points at the runs but shares ownership of the whole formatted text, so nothing is copied
    // and the runs outlive their cache entry.
    return std::shared_ptr<const Tramos>(f, &f->tramos);
}

}  // namespace tolvan
