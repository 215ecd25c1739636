/*
 * Shows a menu of chat choices for a grant and turns the answer into a saved change or into
 * nothing. Picking by hand passes control to the chooser page, while choosing all sends one
 * request through the repository and reports the outcome in a toast. An exit without a saved
 * change yields an empty optional, so a caller replaces its copy of the grant only when a value
 * comes back.
 */
#include "features/workspace/presentation/widgets/agentes/pregunta_chats.h"

#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/agentes/elegir_chats_page.h"
#include "features/workspace/presentation/widgets/agentes/piezas_de_agentes.h"

#include <QPointer>
#include <QWidget>

namespace tolvan {
namespace {
enum class QueChats { ninguno, elegir, todos };
}  // namespace

QCoro::Task<std::optional<AccesoDelegado>> preguntarQueChats(QWidget* contexto, AccesoDelegado acceso,
                                                             std::shared_ptr<AgentesRepository> repositorio,
                                                             Clock& reloj) {
    if (!acceso.chatsDisponible || !acceso.activo() || !contexto) co_return std::nullopt;
    // The widget may be destroyed while the menu is open; this pointer then turns null, which the
    // check after the menu relies on.
    QPointer<QWidget> vista(contexto);
    const QColor tinta = TolvanColorsX::colors(contexto).texto;
    std::vector<AccionAdaptativa> opciones{
        {static_cast<int>(QueChats::ninguno), QStringLiteral("Ninguno"), tolvan::icono(NombreDeIcono("block"), tinta),
         false},
        {static_cast<int>(QueChats::elegir), QStringLiteral("Elegir…"), tolvan::icono(NombreDeIcono("list"), tinta),
         false},
    };
    if (acceso.chatsTodosDisponible)
        opciones.push_back({static_cast<int>(QueChats::todos), QStringLiteral("Todos"),
                            tolvan::icono(NombreDeIcono("forum"), tinta), false});
    auto pregunta =
        elegirAccionAdaptativa(contexto, std::move(opciones),
                               QStringLiteral("¿Qué chats puede leer «") + acceso.etiqueta + QStringLiteral("»?"));
    const std::optional<QVariant> respuesta = co_await pregunta;
    if (!vista || !respuesta) co_return std::nullopt;
    const auto que = static_cast<QueChats>(respuesta->toInt());
    if (que == QueChats::ninguno) co_return std::nullopt;
    if (que == QueChats::elegir) {
        auto pagina = ElegirChatsPage::abrir(vista, acceso, repositorio, reloj);
        const std::optional<int64_t> guardados = co_await pagina;
        if (!guardados) co_return std::nullopt;
        // The page gives back just a count, so the updated grant is built here from the one passed
        // in. A count of 0 is still a value, so it passes the check above and counts as saved.
        AccesoDelegado::Cambios cambios;
        cambios.chats = *guardados;
        cambios.chatsDisponible = true;
        co_return acceso.copyWith(cambios);
    }
    // A failure raised by the request ends up in r.error instead of leaving this coroutine, so
    // both outcomes continue below.
    auto pedido = agentes::intentar(repositorio->cambiarChats(acceso.id, true));
    agentes::Intento<AccesoDelegado> r = co_await pedido;
    if (r.error) {
        agentes::avisar(vista, QStringLiteral("No se pudo guardar: ") + agentes::mensajeDe(r.error));
        co_return std::nullopt;
    }
    agentes::avisar(vista, QStringLiteral("Lee todos tus grupos, también los nuevos"));
    co_return r.valor;
}

}  // namespace tolvan
