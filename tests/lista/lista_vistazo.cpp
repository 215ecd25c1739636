// Shows one state of the left sidebar in one theme, to look at it by eye:
//   lista_vistazo <state> <light|dark|high_contrast>
// States: todos, no_leidos, filtro, archivados, buscando, menu_fila, ajustes, perfil,
// nuevo_chat, filtro_dialogo, orden_dialogo. A demo workspace of 40 chats (pins, archived,
// unread counts up to 1500, a muted chat, an own filter) in a 420 × 820 window. Prints the
// window's size on stdout once it is shown. Not a test; run it under Xvfb (scripts/screens).

#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/lista/barra_de_filtros_de_chats.h"
#include "features/workspace/presentation/widgets/lista/filtro_de_chats_dialog.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"
#include "features/workspace/presentation/widgets/lista/menu_de_chat.h"
#include "features/workspace/presentation/widgets/lista/panel_de_lista_de_chats.h"
#include "features/workspace/presentation/widgets/lista/panel_de_nuevo_chat.h"
#include "features/workspace/presentation/widgets/lista/paneles_de_ajustes.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

using namespace tolvan;

namespace {

JsonList chatsDeMuestra() {
    const char* const nombres[] = {"Equipo Producto", "Mateo Gómez",     "Obra Centro", "Lucía Fernández",
                                   "Proveedores",     "Sofía Herrera",   "Diseño",      "Tomás Ibarra",
                                   "Soporte técnico", "Valentina Juárez"};
    JsonList chats;
    const int64_t ahora = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < 40; ++i) {
        const bool grupo = i % 3 == 0;
        Json c = {{"id", "c" + std::to_string(i)},
                  {"name", std::string(nombres[i % 10]) + (i >= 10 ? " " + std::to_string(i) : "")},
                  {"isGroup", grupo},
                  {"unreadCount", i == 3 ? 1500 : (i % 4 == 1 ? i : 0)},
                  {"lastMessage", i % 5 == 2 ? "📷 Foto" : "Nos vemos mañana a las **9** en la obra"},
                  {"lastMessageAtMs", ahora - i * 3'600'000LL}};
        if (i == 1 || i == 6) c["pinnedAt"] = 100 + i;
        if (i == 7) c["isMuted"] = true;
        if (i == 5) c["markedUnread"] = true;
        if (i == 12 || i == 13) c["archivedAt"] = 5;
        if (i == 13) c["unreadCount"] = 2;
        if (!grupo) c["peerUserId"] = "u" + std::to_string(i % 10);
        chats.push_back(std::move(c));
    }
    return chats;
}

JsonList contactos() {
    JsonList r;
    const char* const nombres[] = {"Ana Paz", "Beto Vera", "Carla Ruiz", "Diego Sosa", "Elena Díaz", "Franco Gil"};
    int i = 0;
    for (const char* n : nombres) {
        r.push_back(Json{{"id", "u" + std::to_string(i)},
                         {"name", n},
                         {"username", "usuario" + std::to_string(i)},
                         {"info", i % 2 ? "En la obra" : ""}});
        ++i;
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("todos");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    WorkspaceController::Opciones o;
    o.chatsDeMuestra = chatsDeMuestra();
    o.contactosDeMuestra = contactos();
    WorkspaceController c(std::move(o));
    c.crearFiltroDeChats(QStringLiteral("Obra 🏗️"), {QStringLiteral("u1"), QStringLiteral("u2")});
    // A new filter becomes the active one; the states start from "Todos".
    c.setChatFilter(QStringLiteral("todos"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.resize(estado == QLatin1String("menu_fila") ? 680 : 420, 820);
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 8, 0, 0);
    QLineEdit* buscar = nullptr;
    PanelDeListaDeChats* chats = nullptr;
    if (estado == QLatin1String("ajustes")) {
        col->addWidget(new PanelDeAjustes(c, &window));
    } else if (estado == QLatin1String("perfil")) {
        col->addWidget(new PanelDePerfil(c, &window));
    } else if (estado == QLatin1String("nuevo_chat")) {
        col->addWidget(new PanelDeNuevoChat(c, &window));
    } else {
        const bool archivados = estado == QLatin1String("archivados");
        if (!archivados) {
            buscar = new QLineEdit(&window);
            buscar->setPlaceholderText(QStringLiteral("Buscar o empezar un nuevo chat…"));
            buscar->setMinimumHeight(44);
            col->addWidget(buscar);
            col->addWidget(new BarraDeFiltrosDeChats(c, &window));
        }
        chats = new PanelDeListaDeChats(c, archivados, {}, &window);
        col->addWidget(chats, 1);
    }
    if (estado == QLatin1String("no_leidos")) c.setChatFilter(QStringLiteral("no_leidos"));
    if (estado == QLatin1String("filtro") && !c.chatFilters().empty()) c.setChatFilter(c.clavesDeLaBarra().last());
    if (estado == QLatin1String("buscando") && buscar) {
        buscar->setText(QStringLiteral("obra"));
        c.setChatSearchQuery(QStringLiteral("obra"));
    }
    window.move(0, 0);
    window.show();
    std::vector<QCoro::Task<void>> abiertas;
    QTimer::singleShot(250, &window, [&] {
        if (estado == QLatin1String("menu_fila") && chats) {
            ListaDeChatsView* lista = chats->lista();
            const QModelIndex fila = chats->modelo()->index(2);
            lista->setCurrentIndex(fila);
            const QRect r = lista->visualRect(fila);
            mostrarMenuDeChat(&window, c, lista->viewport()->mapToGlobal(QPoint(r.left() + 160, r.center().y())),
                              chats->modelo()->chatEn(2));
        } else if (estado == QLatin1String("filtro_dialogo")) {
            abiertas.push_back([](QWidget* w, JsonList cs) -> QCoro::Task<void> {
                auto d = mostrarFiltroDeChats(w, contactosParaFiltro(cs), QStringLiteral("Obra 🏗️"),
                                              {QStringLiteral("u1"), QStringLiteral("ya-no")}, true);
                co_await d;
            }(&window, c.contacts()));
        } else if (estado == QLatin1String("orden_dialogo")) {
            abiertas.push_back([](QWidget* w, WorkspaceController* ctl) -> QCoro::Task<void> {
                auto d = mostrarOrdenarFiltros(w, *ctl);
                co_await d;
            }(&window, &c));
        }
    });
    QTimer::singleShot(700, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    return app.exec();
}
