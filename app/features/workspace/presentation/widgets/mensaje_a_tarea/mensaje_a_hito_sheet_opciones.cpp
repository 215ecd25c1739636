/*
 * Turns estado_ into the widgets for destination, type, assignees and due date. Each builder
 * returns a fresh box with no memory of its own: options are drawn as marked by comparing them
 * with estado_, and a click changes estado_ and calls refrescar() so that the sections follow. The
 * assignee picker and the calendar are reached through coroutines, and the picker feeds its
 * changes back the same way. seccionDeDestino() can return null, so its result must be checked
 * before it is added to a layout. etiqueta() and seccionDeFecha() also serve the request form.
 */
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"

// The sheet's option sections: where the task goes, its type, who takes it on and its due
// date, built anew from the state after every change.

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/campo_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/iconos_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/piezas_de_hito.h"
#include "features/workspace/presentation/widgets/responsables/selector_de_responsables.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace tolvan {

// The 8 px gap changes sides with the frame: above the label in the compact one, below it in the
// wide one.
QWidget* MensajeAHitoSheet::etiqueta(const QString& texto, QWidget* padre) const {
    auto* l = rotuloDeHito(texto, 12, 600, true, padre);
    l->setContentsMargins(0, compacta_ ? 8 : 0, 0, compacta_ ? 0 : 8);
    return l;
}

// The three destination modes in one place, as they share the lists' look; longer than a
// function should be for that.
QWidget* MensajeAHitoSheet::seccionDeDestino(QWidget* padre) {
    const QString titulo = estado_.etiquetaDeDestino();
    // An empty title means there is no destination to show, and the caller gets null instead of an
    // empty box.
    if (titulo.isEmpty()) return nullptr;
    const ParametrosDeMensajeAHito& h = estado_.hoja();
    auto* caja = new QWidget(padre);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The compact frame replaces this one title with an 8 px gap and keeps any other. The test is
    // on the visible text, so a new wording in etiquetaDeDestino() has to be repeated here.
    if (!compacta_ || titulo != QLatin1String("Tablero de destino")) {
        v->addWidget(etiqueta(titulo, caja));
    } else {
        v->addSpacing(8);
    }
    const int altoDeLista = compacta_ ? 168 : 200;
    // Creates a list, lets `filas` add the rows and only then adjusts it. Capturing by reference
    // is fine because both lambdas run during this call; the click handlers inside capture their
    // values instead.
    const auto agregarLista = [&](const std::function<void(QVBoxLayout*, QWidget*)>& filas) {
        auto* lista = new ListaElegible(altoDeLista, caja);
        lista->setObjectName(QStringLiteral("hito-destino-lista"));
        filas(lista->filas(), lista->widget());
        lista->ajustar();
        v->addWidget(lista);
    };
    // Shows the current group as a card that unfolds the list. _grupo is part of the condition
    // because the card and the rows below read it without another check.
    if (estado_._sePuedeCambiar() && estado_._grupo) {
        auto* card = new DestinoElegido(estado_._grupo->nombre, estado_.detalleDelDestino(), estado_._grupo->privado,
                                        estado_._gruposAbiertos, compacta_, caja);
        connect(card, &QAbstractButton::clicked, this, [this] {
            estado_._gruposAbiertos = !estado_._gruposAbiertos;
            refrescar();
        });
        v->addWidget(card);
        if (estado_._gruposAbiertos) {
            v->addSpacing(4);
            agregarLista([&](QVBoxLayout* lv, QWidget* dentro) {
                // The index matters: the first group is labelled "Este grupo", so the order of
                // h.grupos has a meaning. Being private wins over position: a private group at 0
                // reads "Solo ustedes dos", a shared one at 0 "Este grupo", and a shared one at 2
                // gets no detail.
                for (size_t i = 0; i < h.grupos.size(); ++i) {
                    const GrupoDestino& g = h.grupos[i];
                    const QString detalle = g.privado ? QStringLiteral("Solo ustedes dos")
                                            : i == 0  ? QStringLiteral("Este grupo")
                                                      : QString();
                    auto* fila =
                        new FilaDeGrupo(g.nombre, detalle, g.privado ? IconoDeHito::candado : IconoDeHito::grupo,
                                        g.id == estado_._grupo->id, dentro);
                    fila->setObjectName(QStringLiteral("hito-destino-grupo-") + g.id);
                    // The group is copied into the handler, so the click does not depend on the
                    // loop's reference.
                    connect(fila, &QAbstractButton::clicked, this, [this, g] {
                        estado_._elegirGrupo(g);
                        refrescar();
                    });
                    lv->addWidget(fila);
                }
            });
        }
    }
    if (h.variosDestinos) {
        agregarLista([&](QVBoxLayout* lv, QWidget* dentro) {
            // An empty _idsElegidos is a valid choice and means a personal task, so this row is
            // the marked one then. As soon as one id is in the set, this row loses the mark and
            // that group's row has it.
            auto* personal =
                new FilaDeGrupo(QStringLiteral("Solo para mí"), QStringLiteral("Tarea personal, en Mi tablero"),
                                IconoDeHito::persona, estado_._idsElegidos.empty(), dentro);
            personal->setObjectName(QStringLiteral("destino-personal"));
            connect(personal, &QAbstractButton::clicked, this, [this] {
                estado_._soloParaMi();
                refrescar();
            });
            lv->addWidget(personal);
            for (const GrupoDestino& g : h.grupos) {
                // Marked by presence in the set, so several groups can be marked at once, unlike
                // the lists that compare with _grupo.
                auto* fila =
                    new FilaDeGrupo(g.nombre, {}, IconoDeHito::grupo, estado_._idsElegidos.count(g.id) > 0, dentro);
                fila->setObjectName(QStringLiteral("destino-grupo-") + g.id);
                connect(fila, &QAbstractButton::clicked, this, [this, g] {
                    estado_._alternarGrupo(g);
                    refrescar();
                });
                lv->addWidget(fila);
            }
        });
    }
    // Here the list is shown unfolded, with no card, and _grupo may still be unset, in which case
    // no row is marked. Without groups a message takes the list's place.
    if (h.elegirGrupo) {
        if (h.grupos.empty()) {
            v->addSpacing(8);
            auto* sin =
                rotuloDeHito(QStringLiteral("Todavía no estás en ningún grupo. Creá uno para tener un tablero donde "
                                            "compartir tareas."),
                             compacta_ ? 12.5 : 13, 400, true, caja);
            sin->setObjectName(QStringLiteral("hito-sin-grupos"));
            v->addWidget(sin);
            v->addSpacing(8);
        } else {
            agregarLista([&](QVBoxLayout* lv, QWidget* dentro) {
                for (const GrupoDestino& g : h.grupos) {
                    auto* fila = new FilaDeGrupo(g.nombre, {}, IconoDeHito::grupo,
                                                 estado_._grupo && estado_._grupo->id == g.id, dentro);
                    fila->setObjectName(QStringLiteral("hito-grupo-") + g.id);
                    connect(fila, &QAbstractButton::clicked, this, [this, g] {
                        estado_._elegirGrupo(g);
                        refrescar();
                    });
                    lv->addWidget(fila);
                }
            });
        }
    }
    return caja;
}

QWidget* MensajeAHitoSheet::seccionDeTipo(QWidget* padre) {
    auto* caja = new QWidget(padre);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(etiqueta(QStringLiteral("Tipo"), caja));
    // Shared by both type options and copied into their handlers, since it has to outlive this
    // call. The title's label depends on the type, so it is updated along with it.
    const auto tipo = [this](TipoDeTicket t) {
        estado_._tipo = t;
        titulo_->setEtiqueta(estado_.etiquetaDelTitulo());
        refrescar();
    };
    auto* tarea =
        new OpcionDeHito(IconoDeHito::tarea, QStringLiteral("Tarea"), estado_._tipo == TipoDeTicket::tarea, compacta_);
    tarea->setObjectName(QStringLiteral("ticket-tipo-tarea"));
    connect(tarea, &QAbstractButton::clicked, this, [tipo] { tipo(TipoDeTicket::tarea); });
    auto* pregunta = new OpcionDeHito(IconoDeHito::pregunta, QStringLiteral("Pregunta"),
                                      estado_._tipo == TipoDeTicket::pregunta, compacta_);
    pregunta->setObjectName(QStringLiteral("ticket-tipo-pregunta"));
    connect(pregunta, &QAbstractButton::clicked, this, [tipo] { tipo(TipoDeTicket::pregunta); });
    // Independent of the type: a question can be important too. The longer text says what a click
    // will do, so it reads "Quitar la marca Importante" while the mark is on.
    auto* importante = new OpcionDeHito(
        IconoDeHito::exclamacion, QStringLiteral("Importante"), estado_._importante, compacta_, nullptr,
        estado_._importante ? QStringLiteral("Quitar la marca Importante") : QStringLiteral("Marcar como Importante"));
    importante->setObjectName(QStringLiteral("ticket-importante"));
    connect(importante, &QAbstractButton::clicked, this, [this] {
        estado_._importante = !estado_._importante;
        refrescar();
    });
    v->addWidget(filaDeOpciones({tarea, pregunta, importante}, compacta_, caja));
    return caja;
}

QWidget* MensajeAHitoSheet::seccionDeResponsables(QWidget* padre) {
    auto* caja = new QWidget(padre);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(etiqueta(estado_.etiquetaDeResponsables(), caja));
    // A personal task has no assignees to choose, so a sentence replaces the chips and the rest is
    // skipped.
    if (estado_._personal()) {
        auto* solo = rotuloDeHito(QStringLiteral("Queda asignada a vos y solo vos la ves."), compacta_ ? 12.5 : 13, 400,
                                  true, caja);
        solo->setObjectName(QStringLiteral("hito-personal-responsable"));
        v->addWidget(solo);
        if (compacta_) v->addSpacing(4);
        return caja;
    }
    const QString yo = estado_._yo();
    std::vector<QWidget*> chips;
    // Without a name for the current user there is nothing to toggle, so the chip is left out.
    if (!yo.isEmpty()) {
        const bool meEncargo = estado_._meEncargo();
        auto* chip = new OpcionDeHito(meEncargo ? IconoDeHito::tilde : IconoDeHito::mano,
                                      QStringLiteral("Yo me encargo"), meEncargo, compacta_);
        chip->setObjectName(QStringLiteral("hito-yo-me-encargo"));
        connect(chip, &QAbstractButton::clicked, this, [this, yo] {
            estado_._alternar(yo);
            refrescar();
        });
        chips.push_back(chip);
    }
    // Counts the chips made, not positions in the list: with A, the user and B assigned, A gets
    // hito-responsable-0 and B hito-responsable-1.
    int n = 0;
    for (const QString& nombre : estado_._responsables) {
        // The user already has the "Yo me encargo" chip and would otherwise appear twice.
        if (nombre == yo) continue;
        auto* chip = new OpcionDeHito(IconoDeHito::cerrar, nombre, true, compacta_, nullptr,
                                      QStringLiteral("Quitar a ") + nombre);
        chip->setObjectName(QStringLiteral("hito-responsable-") + QString::number(n++));
        // The name is captured by value because a reference would point into _responsables, the
        // list these chips are there to change.
        connect(chip, &QAbstractButton::clicked, this, [this, nombre] {
            estado_._alternar(nombre);
            refrescar();
        });
        chips.push_back(chip);
    }
    const QStringList candidatos = estado_.candidatos();
    // The user alone is not enough to offer the picker: candidates holding only `yo` hide this
    // chip, and one more name shows it.
    if (std::any_of(candidatos.begin(), candidatos.end(), [&](const QString& c) { return c != yo; })) {
        auto* sumar = new OpcionDeHito(IconoDeHito::personaMas, QStringLiteral("Sumar a alguien"), false, compacta_);
        sumar->setObjectName(QStringLiteral("hito-sumar-responsable"));
        // The task is not awaited: a QCoro coroutine starts when called and carries on after its
        // handle is dropped.
        connect(sumar, &QAbstractButton::clicked, this, [this] { sumarResponsable(); });
        chips.push_back(sumar);
    }
    auto* fila = filaDeOpciones(chips, compacta_, caja);
    // The cast is unchecked and relies on filaDeOpciones() using a DisposicionQueSeParte in the
    // wide frame. Changing that layout there means changing this line.
    if (!compacta_) static_cast<DisposicionQueSeParte*>(fila->layout())->setSpacing(8);
    v->addWidget(fila);
    return caja;
}

// The due date is kept as text: "Hoy", "Mañana", empty for no limit, and anything else is a day
// from the calendar. The four options cover these cases without overlap, so exactly one is marked.
QWidget* MensajeAHitoSheet::seccionDeFecha(QWidget* padre, const QString& titulo) {
    auto* caja = new QWidget(padre);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(etiqueta(titulo, caja));
    const QString fecha = estado_._fecha;
    const auto poner = [this](const QString& f) {
        estado_._fecha = f;
        refrescar();
    };
    auto* hoy = new OpcionDeHito(std::nullopt, QStringLiteral("Hoy"), fecha == QLatin1String("Hoy"), compacta_);
    hoy->setObjectName(QStringLiteral("hito-fecha-hoy"));
    connect(hoy, &QAbstractButton::clicked, this, [poner] { poner(QStringLiteral("Hoy")); });
    // QLatin1String would read the two UTF-8 bytes of "ñ" as two characters and the comparison
    // would fail, so this word needs QStringLiteral.
    auto* manana =
        new OpcionDeHito(std::nullopt, QStringLiteral("Mañana"), fecha == QStringLiteral("Mañana"), compacta_);
    manana->setObjectName(QStringLiteral("hito-fecha-manana"));
    connect(manana, &QAbstractButton::clicked, this, [poner] { poner(QStringLiteral("Mañana")); });
    // A date such as "12 mar" is none of the fixed values, so it becomes the label of the third
    // option, marked. With "Hoy" or an empty date that option reads "Otra fecha", unmarked.
    const bool otroDia = !fecha.isEmpty() && fecha != QLatin1String("Hoy") && fecha != QStringLiteral("Mañana");
    auto* otra = new OpcionDeHito(compacta_ ? std::nullopt : std::optional(IconoDeHito::calendario),
                                  otroDia ? fecha : QStringLiteral("Otra fecha"), otroDia, compacta_);
    otra->setObjectName(QStringLiteral("hito-otra-fecha"));
    connect(otra, &QAbstractButton::clicked, this, [this] { _elegirFecha(); });
    auto* sin = new OpcionDeHito(compacta_ ? std::nullopt : std::optional(IconoDeHito::calendarioTachado),
                                 QStringLiteral("Sin límite"), fecha.isEmpty(), compacta_, nullptr,
                                 QStringLiteral("Sin fecha límite"));
    sin->setObjectName(QStringLiteral("hito-sin-fecha"));
    connect(sin, &QAbstractButton::clicked, this, [poner] { poner(QString()); });
    v->addWidget(filaDeOpciones({hoy, manana, otra, sin}, compacta_, caja));
    return caja;
}

// Opens the picker and applies each change as it is reported, without waiting for the picker to
// close. The sheet may go away meanwhile, so the callback reaches it through a QPointer and does
// nothing once that is null.
QCoro::Task<void> MensajeAHitoSheet::sumarResponsable() {
    QPointer<MensajeAHitoSheet> yo(this);
    // Photos are copied once, so the lookup needs nothing from the sheet while the picker is open.
    // A name without an entry gives nullopt.
    const std::map<QString, QString> fotos = estado_.fotosDeCandidatos();
    std::function<std::optional<QString>(const QString&)> fotoDe = [fotos](const QString& n) -> std::optional<QString> {
        const auto it = fotos.find(n);
        if (it == fotos.end()) return std::nullopt;
        return it->second;
    };
    std::function<void(const QString&)> alternar = [yo](const QString& n) {
        if (!yo) return;
        yo->estado_._alternar(n);
        yo->refrescar();
    };
    auto selector = showAssigneePicker(this, estado_._responsables, fotoDe, estado_.candidatos(), alternar);
    // Nothing after this point touches the sheet, so it need not still exist when the coroutine
    // resumes.
    co_await selector;
}

}  // namespace tolvan
