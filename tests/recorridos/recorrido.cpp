/*
 * Sets up end-to-end tests with one dev server and, for each person, a desktop and a program of
 * their own. Opening a person starts the desktop, signs in when there is an invitation and
 * launches the program; the tests then act through it and poll the server's record of what
 * arrived. Everyone opened stays in `personas` until TearDown, which prints the programs' logs if
 * the test failed and then ends them.
 */
#include "recorridos/recorrido.h"

#include <QDir>
#include <nlohmann/json.hpp>
#include <QStandardPaths>

#include <cstdio>

namespace tolvan::test {

// Prints the time taken whether or not the thing was seen, so a slow arrival shows in the output
// even when the test passes.
bool loVe(const char* que, const std::function<bool()>& listo) {
    QElapsedTimer reloj;
    reloj.start();
    const bool visto = hastaQue(listo, 3000);
    std::fprintf(stderr, "[recorrido] el otro ve %s: %lld ms%s\n", que, static_cast<long long>(reloj.elapsed()),
                 visto ? "" : " (no llegó)");
    return visto;
}

// A missing key gives an empty string, but a value of another type, or a `j` that is not an
// object, makes the JSON library throw.
std::string leer(const Json& j, const char* clave) { return j.value(clave, std::string()); }

QRect caja(const Json& w) { return QRect(w.value("x", 0), w.value("y", 0), w.value("ancho", 0), w.value("alto", 0)); }

bool tabularHasta(ProgramaReal& p, EscritorioReal& e, const std::string& clave, const char* tecla, int veces) {
    const auto enfocada = [&] { return p.foco().value("clave", std::string()) == clave; };
    for (int i = 0; i < veces; ++i) {
        // Looking before pressing means no key is sent when the focus is already there; the return
        // after the loop checks the result of the last press.
        if (enfocada()) return true;
        e.tecla(QString::fromLatin1(tecla));
        // Gives the focus time to move before it is read again; a read too early would send one
        // more key and step past the control.
        hastaQue([] { return false; }, 40);
    }
    return enfocada();
}

void Recorrido::SetUp() {
    // A failed ASSERT here makes GoogleTest skip the test's body, though TearDown still runs.
    for (const char* programa : {"Xvfb", "openbox", "xdotool", "xprop", "dbus-daemon", "import"}) {
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(programa)).isEmpty())
            << programa << " no está instalado: scripts/setup instala lo que los recorridos necesitan";
    }
    ASSERT_TRUE(carpeta_.isValid());
    ASSERT_TRUE(servidor.start()) << servidor.lastError().toStdString();
}

void Recorrido::TearDown() {
    if (HasFailure()) {
        for (const auto& p : personas) {
            if (!p->programa) continue;
            std::fprintf(stderr, "---- registro del programa en %s ----\n%s\n",
                         p->escritorio->display().toUtf8().constData(), p->programa->registro().toUtf8().constData());
        }
    }
    // Ends the programs while the server and the folder they use still exist.
    personas.clear();
}

Recorrido::Persona& Recorrido::abrir(const QString& invitacion, QSize ventana, const QString& tema) {
    auto p = std::make_unique<Persona>();
    // Each path through this method stores its person, even after a failure, so the numbers p1, p2
    // and so on do not repeat.
    p->datos = carpeta_.path() + QStringLiteral("/p%1").arg(personas.size() + 1);
    QDir().mkpath(p->datos);
    p->escritorio = std::make_unique<EscritorioReal>();
    if (!p->escritorio->iniciar()) {
        ADD_FAILURE() << "el escritorio no arrancó: " << p->escritorio->error().toStdString();
        // A person without `programa` marks a desktop that did not start; abrirConLaLista and
        // TearDown test for it.
        personas.push_back(std::move(p));
        return *personas.back();
    }
    if (!invitacion.isEmpty()) p->sesion = servidor.signIn(invitacion);
    ProgramaReal::Opciones o;
    o.api = servidor.baseUrl();
    o.token = p->sesion.token;
    o.datos = p->datos;
    o.tema = tema;
    o.ventana = ventana;
    p->programa = std::make_unique<ProgramaReal>(*p->escritorio, o);
    if (!p->programa->iniciar())
        ADD_FAILURE() << "el programa no mostró su ventana:\n" << p->programa->registro().toStdString();
    // Kept even when the window did not show, so TearDown can print its log. The reference
    // returned is to the object the pointer owns, so opening more people leaves it valid.
    personas.push_back(std::move(p));
    return *personas.back();
}

Recorrido::Persona* Recorrido::abrirConLaLista(const QString& invitacion, QSize ventana) {
    Persona& p = abrir(invitacion, ventana);
    // abrir has said why the program is not there, or did not show its window.
    if (!p.programa) return nullptr;
    if (!p.programa->corriendo()) {
        // abrir may have recorded this failure already, so another is added only if the test has
        // none.
        if (!HasFailure()) ADD_FAILURE() << "el programa terminó al empezar:\n" << p.programa->registro().toStdString();
        return nullptr;
    }
    if (!hastaQue([&] { return !p.programa->lista().value("filas", Json::array()).empty(); }, 10000)) {
        ADD_FAILURE() << "la lista de chats no llegó:\n" << p.programa->registro().toStdString();
        return nullptr;
    }
    return &p;
}

bool Recorrido::reiniciar(Persona& p, QSize ventana) {
    ProgramaReal::Opciones o;
    o.api = servidor.baseUrl();
    o.token = p.sesion.token;
    o.datos = p.datos;
    o.ventana = ventana;
    // The assignment destroys the old object, which ends its program, before iniciar runs on the
    // new one, so the two do not share the data folder at the same time.
    p.programa = std::make_unique<ProgramaReal>(*p.escritorio, o);
    return p.programa->iniciar();
}

namespace {

// Whether `todo` holds `pedazo`: every key of an object with a held value, equal otherwise.
bool contiene(const Json& todo, const Json& pedazo) {
    if (pedazo.is_object()) {
        if (!todo.is_object()) return false;
        for (auto it = pedazo.begin(); it != pedazo.end(); ++it) {
            const auto en = todo.find(it.key());
            if (en == todo.end() || !contiene(*en, it.value())) return false;
        }
        return true;
    }
    // Arrays are compared whole: [1] is not held by [1, 2]. An empty object, in contrast, is held
    // by any object.
    return todo == pedazo;
}

}  // namespace

Json Recorrido::frameRecibido(const Json& pedazo, int limiteMs) {
    Json hallado;
    hastaQue(
        [&] {
            for (const Json& f : servidor.received().value("frames", Json::array())) {
                if (contiene(f.value("frame", Json()), pedazo)) {
                    hallado = f;
                    return true;
                }
            }
            return false;
        },
        limiteMs);
    // Still null when the time ran out, which callers can test with is_object(); otherwise it is
    // the whole record, with the frame under "frame".
    return hallado;
}

Json Recorrido::pedidoRecibido(const std::string& metodo, const std::string& finDeRuta, int limiteMs) {
    Json hallado;
    hastaQue(
        [&] {
            for (const Json& r : servidor.received().value("requests", Json::array())) {
                const std::string ruta = r.value("path", std::string());
                // The size is compared first, since the subtraction would wrap around for a path
                // shorter than the ending. For "/api/chats/3/read" and "/read", 17 - 5 compares
                // from position 12.
                if (r.value("method", std::string()) == metodo && ruta.size() >= finDeRuta.size() &&
                    ruta.compare(ruta.size() - finDeRuta.size(), finDeRuta.size(), finDeRuta) == 0) {
                    hallado = r;
                    return true;
                }
            }
            return false;
        },
        limiteMs);
    return hallado;
}

// Keeps the pointer and not a copy, so the name must outlive the step, as a string literal does.
Recorrido::Paso::Paso(const char* nombre) : nombre_(nombre) { reloj_.start(); }

// Runs also when a failed ASSERT leaves the block, so the step that failed still prints its time.
Recorrido::Paso::~Paso() {
    std::fprintf(stderr, "[recorrido] %s: %lld ms\n", nombre_, static_cast<long long>(reloj_.elapsed()));
}

}  // namespace tolvan::test
