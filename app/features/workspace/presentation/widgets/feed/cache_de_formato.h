#pragma once

// The formatted runs of each message text, kept per message id: a text is formatted once
// and reused while its id, its text, the member names and the style stay the same. With the
// runs go their plain text and the emoji found in it, so the emoji scan also runs once per
// text. Old entries leave in least-recently-used order past the capacity.

#include "core/ui/emoji/texto_con_emojis.h"
#include "features/workspace/presentation/widgets/feed/formato_de_mensaje.h"

#include <QCache>
#include <QString>
#include <QStringList>

#include <memory>

namespace tolvan {

// A message text formatted: its runs, their plain text joined (what the painter lays out)
// and the emoji runs of that plain text.
struct TextoFormateado {
    Tramos tramos;
    QString plano;
    RachasDeEmojis emojis;

    static TextoFormateado de(Tramos tramos);
};

class CacheDeFormato {
public:
    explicit CacheDeFormato(int capacidad = 4000) { entradas_.setMaxCost(capacidad); }

    // The formatted `text` of message `id`; formats only when nothing matching is kept.
    std::shared_ptr<const TextoFormateado> formateado(const QString& id, const QString& text, const EstiloDeTramo& base,
                                                      const QColor& acento, const QStringList& nombresDeMiembros);
    // Its runs alone.
    std::shared_ptr<const Tramos> tramosDe(const QString& id, const QString& text, const EstiloDeTramo& base,
                                           const QColor& acento, const QStringList& nombresDeMiembros);

    // How many texts were formatted (not served from the cache) so far.
    int formateados() const { return formateados_; }
    void vaciar() { entradas_.clear(); }

private:
    struct Entrada {
        QString text;
        EstiloDeTramo base;
        QColor acento;
        QStringList nombres;
        std::shared_ptr<const TextoFormateado> formateado;
    };
    QCache<QString, Entrada> entradas_;
    int formateados_ = 0;
};

}  // namespace tolvan
