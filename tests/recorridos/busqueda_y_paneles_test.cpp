// The chat list's search and the left panels in the real program, on the showcase workspace
// (a list longer than the window): what is typed with the list focused goes whole into the
// search field.

#include "recorridos/recorrido.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tolvan::test {
namespace {

DevServer::Options vitrina() {
    DevServer::Options o;
    o.seed = QStringLiteral("vitrina");
    return o;
}

class RecorridosEnLaVitrina : public Recorrido {
protected:
    RecorridosEnLaVitrina() : Recorrido(vitrina()) {}
};

std::string leer(const Json& j, const char* clave) { return j.value(clave, std::string()); }

// The ids of the chat list's rows in view, top to bottom.
std::vector<std::string> filasEnVista(ProgramaReal& p) {
    std::vector<std::string> ids;
    for (const Json& f : p.lista().value("filas", Json::array())) ids.push_back(leer(f, "id"));
    return ids;
}

std::string textoDe(ProgramaReal& p, const char* clave) { return leer(p.widget(QString::fromLatin1(clave)), "texto"); }

bool listaLlena(ProgramaReal& p) {
    return hastaQue([&] { return filasEnVista(p).size() >= 4; }, 10000);
}

TEST_F(RecorridosEnLaVitrina, LoTecleadoConLaListaEnfocadaVaEnteroALaBusqueda) {
    const char* const kFrase = "Hola desde el angosto";
    for (const QSize ventana : {QSize(420, 820), QSize(1366, 820)}) {
        SCOPED_TRACE(ventana.width());
        Persona& yo = abrir(QString::fromLatin1(DevServer::kDemoInvitation), ventana);
        ASSERT_TRUE(yo.programa != nullptr) << "no desktop, no program";
        if (HasFatalFailure()) return;
        ProgramaReal& p = *yo.programa;
        EscritorioReal& e = *yo.escritorio;
        ASSERT_TRUE(listaLlena(p)) << p.lista().dump();
        ASSERT_TRUE(p.activar());
        ASSERT_TRUE(tabularHasta(p, e, "lista-de-chats")) << p.foco().dump();
        Paso paso("una frase tecleada sobre la lista");
        e.teclear(QString::fromLatin1(kFrase));
        EXPECT_TRUE(hastaQue([&] { return textoDe(p, "buscar-chat") == kFrase; }))
            << p.widget(QStringLiteral("buscar-chat")).dump();
        EXPECT_EQ(leer(p.foco(), "clave"), "buscar-chat") << p.foco().dump();
        // No row was opened on the way: the search found nothing and says so.
        EXPECT_TRUE(p.esperarWidget(QStringLiteral("vacio-sin-resultados")).value("hay", false));
    }
}

}  // namespace
}  // namespace tolvan::test
