// The task edit session against a fake host whose answers the test gives, in any order: the
// snapshot, the merge with newer versions, the save and its entries, the due date on a fixed
// time zone, the subtask stores, the photos and the leave check of all open sessions.
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"

#include "core/clock.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QTime>

#include <coroutine>
#include <deque>
#include <functional>

namespace tolvan::test {
namespace {

// A named zone, passed to each session, makes the expected days and moments independent of the
// zone of the machine running the tests.
const QTimeZone kMadrid("Europe/Madrid");

int64_t enMadrid(QDate dia, QTime hora) { return QDateTime(dia, hora, kMadrid).toMSecsSinceEpoch(); }

// One call of the host waiting for the test's answer (or answered at once).
struct Respuesta {
    // Empty until the answer is known. The host's queue and the waiting coroutine share this
    // object, so whichever comes first can leave its part here.
    std::optional<bool> valor;
    std::coroutine_handle<> espera;
};

struct EsperaDeRespuesta {
    std::shared_ptr<Respuesta> r;
    // With a value already present the coroutine goes straight on without suspending, so the whole
    // call ends before control returns to the test.
    bool await_ready() const noexcept { return r->valor.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { r->espera = h; }
    // Reading the value without a check is sound because both ways here set it first: await_ready
    // saw it, or responder stored it before resuming.
    bool await_resume() const noexcept { return *r->valor; }
};

class AnfitrionFalso : public AnfitrionDeTarea {
public:
    // When set, every call is answered at once with it; else the test answers each one.
    std::optional<bool> siempre = true;
    std::vector<Json> updates;
    std::vector<QString> fotosSubidas;
    std::vector<Json> fotosQuitadas;
    // Photo calls never join the queue below. They are answered at once from this value, else from
    // `siempre`, else with true, so in a test that answers by hand only onUpdate waits.
    std::optional<bool> respuestaDeFotos;  // none: as `siempre`
    std::deque<std::shared_ptr<Respuesta>> pendientes;

    QCoro::Task<bool> onUpdate(Json tarea) override {
        // The task is recorded before the wait, so a test can look at what was sent while the save
        // is still open. Refused tasks stay in the list as well.
        updates.push_back(std::move(tarea));
        EsperaDeRespuesta espera{nueva(siempre)};
        const bool ok = co_await espera;
        co_return ok;
    }
    QCoro::Task<bool> onAddPhoto(QByteArray, QString nombre, QString) override {
        fotosSubidas.push_back(nombre);
        co_return respuestaDeFotos.value_or(siempre.value_or(true));
    }
    QCoro::Task<bool> onRemovePhoto(Json adjunto) override {
        fotosQuitadas.push_back(std::move(adjunto));
        co_return respuestaDeFotos.value_or(siempre.value_or(true));
    }
    QCoro::Task<std::optional<QString>> onStatusChange(std::optional<QString>) override { co_return std::nullopt; }
    QCoro::Task<std::optional<Json>> responderPregunta(QString, bool) override { co_return std::nullopt; }
    bool puedeIrAlChat() const override { return false; }
    void onIrAlChat() override {}

    // Answers the oldest waiting call.
    void responder(bool ok) {
        // A failed assertion leaves only this function; the test that called it goes on.
        ASSERT_FALSE(pendientes.empty());
        auto r = pendientes.front();
        // The answer leaves the queue before anything is resumed, because the resumed coroutine
        // may call the host again and add a new one.
        pendientes.pop_front();
        r->valor = ok;
        // The handle is cleared before use so it cannot be resumed twice. The coroutine runs on
        // inside this call, up to its next wait, and a test may therefore check the consequences
        // right after responder returns.
        if (auto h = std::exchange(r->espera, {})) h.resume();
    }

private:
    std::shared_ptr<Respuesta> nueva(std::optional<bool> inmediata) {
        auto r = std::make_shared<Respuesta>();
        r->valor = inmediata;
        // Only a call without an immediate answer is queued, so `pendientes` counts the calls
        // still open.
        if (!inmediata) pendientes.push_back(r);
        return r;
    }
};

class PreguntaFalsa : public PreguntaAlSalir {
public:
    explicit PreguntaFalsa(EleccionAlSalir e) : eleccion(e) {}
    // Public and changeable, so one test can walk the sessions again with another answer from the
    // same object.
    EleccionAlSalir eleccion;
    int veces = 0;
    QCoro::Task<EleccionAlSalir> preguntarSiDescartar() override {
        ++veces;
        co_return eleccion;
    }
};

// The tests rely on this shape: one photo and one other attachment, a due date given as text
// without a stored moment, one undone subtask and one log entry. Each call builds a new value,
// which a test can alter freely.
Json tareaBase() {
    return Json{{"id", "t1"},
                {"title", "Cargar camión"},
                {"notes", "Antes de las diez"},
                {"dueDate", "Hoy"},
                {"assignees", {"Ana"}},
                {"checklist", Json::array({{{"id", "s1"}, {"title", "Llaves"}, {"isDone", false}}})},
                {"attachments", Json::array({{{"id", "f1"}, {"type", "foto"}, {"mediaUrl", "/m/f1.jpg"}},
                                             {{"id", "d1"}, {"type", "archivo"}, {"name", "remito.pdf"}}})},
                {"activityLog", Json::array({{{"user", "Beto"}, {"details", "creó la tarea"}}})},
                {"progress", 0.0}};
}

struct Fixture : ::testing::Test {
    // Now is 10:00 on 20 December 2026 in Madrid, so "Hoy" means the 20th and "Mañana" the 21st
    // throughout, unless a test brings its own clock.
    ManualClock clock{enMadrid(QDate(2026, 12, 20), QTime(10, 0))};
    std::shared_ptr<AnfitrionFalso> host = std::make_shared<AnfitrionFalso>();
    std::vector<AvisoDeTarea> avisos;

    std::shared_ptr<SesionDeTarea> abrir(Json tarea = tareaBase(), QString usuario = QStringLiteral("Caro")) {
        auto s = SesionDeTarea::crear(std::move(tarea), std::move(usuario), host, clock, kMadrid);
        // Connected before mostrar, so no notice given from then on is missed. Notices of every
        // session opened here go into the same list, in order.
        QObject::connect(s.get(), &SesionDeTarea::aviso, [this](const AvisoDeTarea& a) { avisos.push_back(a); });
        s->mostrar();
        // Kept so that TearDown can let the session go. This is also a strong reference, which a
        // test about a session's lifetime has to drop itself.
        sesiones.push_back(s);
        return s;
    }
    void TearDown() override {
        // The leave check is static and looks at sessions beyond this fixture, so none may be left
        // open for the next test.
        for (auto& s : sesiones) s->soltar();
    }
    std::vector<QString> titulosDeAvisos() const {
        std::vector<QString> r;
        for (const auto& a : avisos) r.push_back(a.titulo);
        return r;
    }
    std::vector<std::shared_ptr<SesionDeTarea>> sesiones;
};

QString detalle(const Json& entrada) { return QString::fromStdString(entrada.value("details", std::string())); }

using SesionDeTareaTest = Fixture;

TEST_F(SesionDeTareaTest, InstantaneaDeLasSeisClaves) {
    // The middle case shows what the snapshot does to odd input: title and notes are trimmed but
    // the date text is not, the number 3, the text "suelto" and the 7 are dropped from their
    // lists, and the attachment of type "captura" is left out as a photo.
    const struct {
        const char* caso;
        Json tarea;
        Json esperada;
    } casos[] = {
        {"sin nada", Json{{"id", "t"}},
         Json{{"title", "Sin título"},
              {"notes", ""},
              {"dueDate", ""},
              {"assignees", Json::array()},
              {"checklist", Json::array()},
              {"attachments", Json::array()}}},
        {"recorta y deja fuera las fotos",
         Json{{"id", "t"},
              {"title", "  A  "},
              {"notes", " n "},
              {"dueDate", " Hoy "},
              {"assignees", {"Ana", 3}},
              {"checklist", Json::array({{{"title", "x"}}, "suelto"})},
              {"attachments", Json::array({{{"type", "captura"}}, {{"type", "archivo"}}, 7})}},
         Json{{"title", "A"},
              {"notes", "n"},
              {"dueDate", " Hoy "},
              {"assignees", {"Ana"}},
              {"checklist", Json::array({{{"title", "x"}}})},
              {"attachments", Json::array({{{"type", "archivo"}}})}}},
        {"sin texto pero con momento",
         Json{{"id", "t"}, {"dueAt", enMadrid(QDate(2026, 12, 24), QTime(18, 30))}, {"dueHasTime", true}},
         Json{{"title", "Sin título"},
              {"notes", ""},
              {"dueDate", "24 Dic, 18:30"},
              {"assignees", Json::array()},
              {"checklist", Json::array()},
              {"attachments", Json::array()}}},
    };
    for (const auto& c : casos) {
        auto s = abrir(c.tarea);
        EXPECT_TRUE(SesionDeTarea::_igual(s->base(), c.esperada)) << c.caso << ": " << s->base().dump();
        // The snapshot can differ from the raw task, for instance with "Sin título" for a missing
        // title, and that difference must not count as an edit.
        EXPECT_FALSE(s->_hayCambios()) << c.caso;
    }
    // A task without a date has none: it is not "Hoy".
    auto sinFecha = abrir(Json{{"id", "t"}});
    EXPECT_TRUE(sinFecha->fecha().sinFecha);
}

TEST_F(SesionDeTareaTest, CambiosYElTituloVacio) {
    auto s = abrir();
    s->ponerTitulo(QStringLiteral("   "));
    EXPECT_FALSE(s->_hayCambios());  // an empty title is never a change
    // The spaces around the title are ignored in the comparison, so this equals the stored one.
    s->ponerTitulo(QStringLiteral(" Cargar camión "));
    EXPECT_FALSE(s->_hayCambios());
    s->ponerNotas(QStringLiteral("Antes de las once"));
    // The result holds just the keys that differ from the base, with their new values.
    EXPECT_EQ(s->_cambios(), (Json{{"notes", "Antes de las once"}}));
    // The order of keys in an object does not matter, while the order of elements in an array
    // does.
    EXPECT_TRUE(SesionDeTarea::_igual(Json{{"a", 1}, {"b", {1, 2}}}, Json{{"b", {1, 2}}, {"a", 1}}));
    EXPECT_FALSE(SesionDeTarea::_igual(Json{{"b", {1, 2}}}, Json{{"b", {2, 1}}}));
}

TEST_F(SesionDeTareaTest, TeclearSoloAvisaCuandoCambiaLaMarca) {
    auto s = abrir();
    std::vector<bool> marcas;
    int reconstrucciones = 0;
    QObject::connect(s.get(), &SesionDeTarea::sucioCambio, [&](bool v) { marcas.push_back(v); });
    QObject::connect(s.get(), &SesionDeTarea::cambiado, [&] { ++reconstrucciones; });
    // The first text makes the session dirty, the next two leave it so, and the last equals the
    // stored title again: four calls but two signals, true and then false.
    for (const char* t : {"C", "Ca", "Car", "Cargar camión"}) s->ponerTitulo(QString::fromUtf8(t));
    EXPECT_EQ(marcas, (std::vector<bool>{true, false}));
    // Typing must not emit `cambiado`, which is kept for changes beyond the text and the dirty
    // mark.
    EXPECT_EQ(reconstrucciones, 0);
}

TEST_F(SesionDeTareaTest, MezclaConElServidor) {
    auto s = abrir();
    s->entrarEnEdicion();
    s->ponerTitulo(QStringLiteral("Cargar furgón"));
    Json delServidor = tareaBase();
    delServidor["notes"] = "Antes de las nueve";
    delServidor["title"] = "Cargar camión grande";
    // The merge goes key by key against the old base: the notes were untouched here and take the
    // server's text, while the title was edited on both sides and keeps the user's.
    s->ponerTarea(delServidor);
    EXPECT_EQ(s->titulo(), QStringLiteral("Cargar furgón"));       // the user's edit stands
    EXPECT_EQ(s->notas(), QStringLiteral("Antes de las nueve"));   // the server's text taken
    EXPECT_EQ(s->_cambios(), (Json{{"title", "Cargar furgón"}}));  // still a change over the new base
    runTask(s->_guardarYSalir());
    ASSERT_EQ(host->updates.size(), 1u);
    EXPECT_EQ(host->updates[0]["title"], "Cargar furgón");
    // The save sends the whole task built on the merged version, so the server's newer notes are
    // not overwritten with the old ones.
    EXPECT_EQ(host->updates[0]["notes"], "Antes de las nueve");
    EXPECT_FALSE(s->editando());

    // Another task replaces the working copy at once, edits dropped.
    s->entrarEnEdicion();
    s->ponerNotas(QStringLiteral("borrador"));
    Json otra = tareaBase();
    otra["id"] = "t2";
    otra["notes"] = "Otra";
    s->ponerTarea(otra);
    EXPECT_EQ(s->notas(), QStringLiteral("Otra"));
    EXPECT_FALSE(s->_hayCambios());
}

TEST_F(SesionDeTareaTest, GuardarEscribeLasEntradasEnOrden) {
    // The second case covers two fallbacks at once: a blank user name signs as "Vos", and an
    // emptied description is logged as removed instead of edited.
    const struct {
        const char* usuario;
        const char* notas;
        const char* primera;
        const char* autor;
    } casos[] = {
        {"Caro", "Otra cosa", "editó la descripción de la tarea", "Caro"},
        {"   ", "", "quitó la descripción de la tarea", "Vos"},
    };
    for (const auto& c : casos) {
        host->updates.clear();
        auto s = abrir(tareaBase(), QString::fromUtf8(c.usuario));
        s->entrarEnEdicion();
        // The title is edited before the notes, yet the description's entry is expected on top;
        // the order in the log is fixed by the save and not by the order of typing.
        s->ponerTitulo(QStringLiteral("Descargar"));
        s->ponerNotas(QString::fromUtf8(c.notas));
        EXPECT_TRUE(runTask(s->_guardar()));
        ASSERT_EQ(host->updates.size(), 1u);
        const Json& log = host->updates[0]["activityLog"];
        // Two new entries plus the one the task came with, which stays last.
        ASSERT_EQ(log.size(), 3u) << log.dump();
        EXPECT_EQ(detalle(log[0]), QString::fromUtf8(c.primera));
        EXPECT_EQ(detalle(log[1]), QStringLiteral("renombró la tarea de \"Cargar camión\" a \"Descargar\""));
        EXPECT_EQ(detalle(log[2]), QStringLiteral("creó la tarea"));
        EXPECT_EQ(log[0]["user"], c.autor);
        EXPECT_EQ(log[0]["time"], "Ahora");
        // Photos stay in front of the other attachments, untouched by a field save.
        EXPECT_EQ(host->updates[0]["attachments"], tareaBase()["attachments"]);
        EXPECT_FALSE(s->_hayCambios());
    }
    // The notices are not cleared between the cases, so there is one for each save.
    EXPECT_EQ(titulosDeAvisos(),
              (std::vector<QString>{QStringLiteral("Cambios guardados"), QStringLiteral("Cambios guardados")}));
}

TEST_F(SesionDeTareaTest, UnGuardadoRechazadoDejaTodoEnPantalla) {
    host->siempre = false;
    auto s = abrir();
    s->entrarEnEdicion();
    s->ponerTitulo(QStringLiteral("Descargar"));
    s->elegirManana();
    EXPECT_FALSE(runTask(s->_guardarYSalir()));
    EXPECT_TRUE(s->editando());
    EXPECT_EQ(s->titulo(), QStringLiteral("Descargar"));
    EXPECT_EQ(s->fecha().texto, QStringLiteral("Mañana"));
    // The base moves forward only when the host accepts, so after a refusal the same two keys are
    // still reported as changes.
    EXPECT_EQ(s->_cambios(), (Json{{"title", "Descargar"}, {"dueDate", "Mañana"}}));
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].titulo, QStringLiteral("No se pudieron guardar los cambios"));
    EXPECT_TRUE(avisos[0].error);
    // The entries wait for the next save: the retry sends them once more, in order.
    host->siempre = true;
    EXPECT_TRUE(runTask(s->_guardar()));
    // The refused task was recorded too, so the retry is the last element, not the first.
    const Json& log = host->updates.back()["activityLog"];
    EXPECT_EQ(detalle(log[0]), QStringLiteral("renombró la tarea de \"Cargar camión\" a \"Descargar\""));
    // The rename stands above the date although the date was chosen after the title was typed.
    EXPECT_EQ(detalle(log[1]), QStringLiteral("cambió la fecha límite a Mañana"));
}

TEST_F(SesionDeTareaTest, FotosDelGuardado) {
    const struct {
        const char* caso;
        bool conTitulo;
        bool fotosOk;
        // Photos travel by their own host call, so a save with nothing but a photo sends no update
        // at all.
        size_t updates;
        const char* aviso;
        bool resultado;
    } casos[] = {
        {"solo una foto", false, true, 0, "Cambios guardados", true},
        {"título y foto", true, true, 1, "Cambios guardados", true},
        {"la foto falla", true, false, 1, "No se pudieron guardar las fotos", false},
    };
    for (const auto& c : casos) {
        host->updates.clear();
        host->fotosSubidas.clear();
        host->respuestaDeFotos = c.fotosOk;
        // Unlike in the test of the log entries, each case here must give exactly one notice, so
        // the earlier ones are removed.
        avisos.clear();
        auto s = abrir();
        s->entrarEnEdicion();
        if (c.conTitulo) s->ponerTitulo(QStringLiteral("Con foto"));
        s->_agregarFotoAlBorrador(QByteArray("png"), QStringLiteral("foto_1.png"), QStringLiteral("foto"));
        EXPECT_TRUE(s->_hayCambios()) << c.caso;
        // In the third case the title is stored and the upload fails; the save as a whole then
        // counts as failed, and the notice speaks of the photos.
        EXPECT_EQ(runTask(s->_guardar()), c.resultado) << c.caso;
        EXPECT_EQ(host->updates.size(), c.updates) << c.caso;
        EXPECT_EQ(host->fotosSubidas, (std::vector<QString>{QStringLiteral("foto_1.png")})) << c.caso;
        ASSERT_EQ(avisos.size(), 1u) << c.caso;
        EXPECT_EQ(avisos[0].titulo, QString::fromUtf8(c.aviso)) << c.caso;
        // A failed upload stays waiting for the next save; the saved title does not.
        EXPECT_EQ(s->fotosPorAgregar().size(), c.fotosOk ? 0u : 1u) << c.caso;
        // Waiting photos are kept apart from the changed fields. They make _hayCambios true, as
        // checked above, but never appear among these keys, even when the upload failed.
        EXPECT_EQ(s->_cambios(), Json::object()) << c.caso;
    }
}

TEST_F(SesionDeTareaTest, QuitarFotosGuardadasYDelBorrador) {
    auto s = abrir();
    s->entrarEnEdicion();
    // The base task has two attachments, and the one of type "archivo" is not listed among the
    // photos.
    ASSERT_EQ(s->_fotosVisibles().size(), 1u);
    s->_agregarFotoAlBorrador(QByteArray("a"), QStringLiteral("nueva.png"), QStringLiteral("captura"));
    auto visibles = s->_fotosVisibles();
    ASSERT_EQ(visibles.size(), 2u);
    // Stored photos come first and those of the draft after them.
    EXPECT_EQ(visibles[0].id, QStringLiteral("f1"));
    EXPECT_TRUE(visibles[1].pendiente);
    s->_quitarFotoDelBorrador(visibles[1]);  // never uploaded: just dropped
    s->_quitarFotoDelBorrador(visibles[0]);
    EXPECT_TRUE(s->_fotosVisibles().empty());
    EXPECT_TRUE(runTask(s->_guardar()));
    EXPECT_TRUE(host->fotosSubidas.empty());
    // Removing a stored photo is only noted in the draft. The host hears of it during the save,
    // through onRemovePhoto, and no update of the task follows.
    ASSERT_EQ(host->fotosQuitadas.size(), 1u);
    EXPECT_EQ(host->fotosQuitadas[0]["id"], "f1");
    EXPECT_TRUE(host->updates.empty());
}

TEST_F(SesionDeTareaTest, VersionQueLlegaDuranteElGuardado) {
    // Without a fixed answer onUpdate stays open until responder is called, which gives the test
    // time to act in the middle of a save.
    host->siempre.reset();
    auto s = abrir();
    s->entrarEnEdicion();
    s->ponerTitulo(QStringLiteral("Descargar"));
    auto guardado = s->_guardar();
    ASSERT_EQ(host->pendientes.size(), 1u);
    EXPECT_TRUE(s->guardando());
    // Starting from what the save just sent gives the version a server would return after storing
    // it, with one further change made elsewhere.
    Json nueva = host->updates[0];
    nueva["notes"] = "Nota del servidor";
    s->ponerTarea(nueva);
    EXPECT_EQ(s->notas(), QStringLiteral("Antes de las diez"));  // held back while the host answers
    host->responder(true);
    EXPECT_TRUE(runTask(std::move(guardado)));
    // Once the save is accepted the held version is merged. Nothing was edited in the notes, so
    // the server's text is taken and no change remains.
    EXPECT_EQ(s->notas(), QStringLiteral("Nota del servidor"));
    EXPECT_EQ(s->titulo(), QStringLiteral("Descargar"));
    EXPECT_FALSE(s->_hayCambios());

    // After a refused save the held version is dropped.
    s->ponerTitulo(QStringLiteral("Otra vez"));
    auto rechazado = s->_guardar();
    Json tardia = nueva;
    tardia["notes"] = "Tardía";
    s->ponerTarea(tardia);
    host->responder(false);
    EXPECT_FALSE(runTask(std::move(rechazado)));
    // Had the held version been merged here, the notes would read "Tardía".
    EXPECT_EQ(s->notas(), QStringLiteral("Nota del servidor"));
    EXPECT_EQ(s->_cambios(), (Json{{"title", "Otra vez"}}));
}

TEST_F(SesionDeTareaTest, CerrarDuranteElGuardadoTerminaLasFotos) {
    host->siempre.reset();
    host->respuestaDeFotos = true;
    std::weak_ptr<SesionDeTarea> viva;
    // Declared outside the block so the running save outlives the pointers of the test.
    QCoro::Task<bool> guardado;
    {
        auto s = abrir();
        viva = s;
        s->entrarEnEdicion();
        s->ponerTitulo(QStringLiteral("Descargar"));
        s->_agregarFotoAlBorrador(QByteArray("a"), QStringLiteral("f.png"), QStringLiteral("foto"));
        guardado = s->_guardar();
        s->soltar();  // the panel closes while the host has not answered
        // This and the end of the block drop the test's strong references, leaving the save's own
        // as the one that keeps the session alive.
        sesiones.clear();
    }
    EXPECT_FALSE(viva.expired());  // the save holds the session
    host->responder(true);
    EXPECT_TRUE(runTask(std::move(guardado)));
    // The upload comes after the answer to the title, so it takes place although the session has
    // already been let go.
    EXPECT_EQ(host->fotosSubidas, (std::vector<QString>{QStringLiteral("f.png")}));
    EXPECT_EQ(titulosDeAvisos(), (std::vector<QString>{QStringLiteral("Cambios guardados")}));
    // When the save has finished and its task is gone, nothing holds the session any more.
    EXPECT_TRUE(viva.expired());
}

// ---- Due date ----

TEST_F(SesionDeTareaTest, FechaLimite) {
    const int64_t dia25 = enMadrid(QDate(2026, 12, 25), QTime(9, 45));
    // A day without a time is stored as its last millisecond, 23:59:59.999 in Madrid, with
    // dueHasTime false. When text and moment disagree the moment wins: "Mañana, 09:00" with a
    // dueAt on the 25th becomes "25 Dic, 18:00". The year is shown only when it is not the
    // clock's, and the log entry for the day leaves it out.
    const struct {
        const char* caso;
        Json due;  // keys of the task
        std::function<void(SesionDeTarea&)> accion;
        const char* texto;
        std::optional<int64_t> dueAt;
        std::optional<bool> dueHasTime;
        const char* frase;
    } casos[] = {
        {"hoy", Json{{"dueDate", "5 Mar"}}, [](SesionDeTarea& s) { s.elegirHoy(); }, "Hoy",
         enMadrid(QDate(2026, 12, 20), QTime(23, 59, 59, 999)), false, "cambió la fecha límite a Hoy"},
        {"mañana", Json{{"dueDate", "Hoy"}}, [](SesionDeTarea& s) { s.elegirManana(); }, "Mañana",
         enMadrid(QDate(2026, 12, 21), QTime(23, 59, 59, 999)), false, "cambió la fecha límite a Mañana"},
        {"otro día de otro año", Json{{"dueDate", "Hoy"}}, [](SesionDeTarea& s) { s.elegirDia(QDate(2027, 2, 3)); },
         "3 Feb 2027", enMadrid(QDate(2027, 2, 3), QTime(23, 59, 59, 999)), false, "cambió la fecha límite al 3 Feb"},
        {"solo la hora conserva el año", Json{{"dueDate", "5 Mar 2027"}},
         [](SesionDeTarea& s) {
             // Switching the time on starts from 12:00, as the last case shows, and the next call
             // sets 08:05. The entry checked is the one for the final time.
             s.alternarHora();
             s.ponerHora(8, 5);
         },
         "5 Mar 2027, 08:05", enMadrid(QDate(2027, 3, 5), QTime(8, 5)), true, "cambió la hora límite a 08:05"},
        {"la hora sobre el momento guardado",
         Json{{"dueDate", "Mañana, 09:00"}, {"dueAt", dia25}, {"dueHasTime", true}},
         [](SesionDeTarea& s) { s.ponerHora(18, 0); }, "25 Dic, 18:00", enMadrid(QDate(2026, 12, 25), QTime(18, 0)),
         true, "cambió la hora límite a 18:00"},
        {"quitar la hora", Json{{"dueDate", "Hoy, 14:30"}}, [](SesionDeTarea& s) { s.alternarHora(); }, "Hoy",
         enMadrid(QDate(2026, 12, 20), QTime(23, 59, 59, 999)), false, "eliminó la hora límite"},
        {"sin límite", Json{{"dueDate", "Hoy, 14:30"}, {"dueAt", dia25}, {"dueHasTime", true}},
         [](SesionDeTarea& s) { s._quitarFecha(); }, "", std::nullopt, std::nullopt, "quitó la fecha límite"},
        {"una tarea sin fecha recibe hoy al poner la hora", Json::object(), [](SesionDeTarea& s) { s.alternarHora(); },
         "Hoy, 12:00", enMadrid(QDate(2026, 12, 20), QTime(12, 0)), true, "activó la hora límite"},
    };
    for (const auto& c : casos) {
        host->updates.clear();
        Json tarea = tareaBase();
        // The base task's date is removed first, so each case has just its own date keys and the
        // last one really starts without a date.
        tarea.erase("dueDate");
        for (auto it = c.due.begin(); it != c.due.end(); ++it) tarea[it.key()] = *it;
        auto s = abrir(tarea);
        s->entrarEnEdicion();
        c.accion(*s);
        // The text on screen is checked before the save and the stored text after it; both must be
        // the same.
        EXPECT_EQ(s->fecha().texto, QString::fromUtf8(c.texto)) << c.caso;
        EXPECT_TRUE(runTask(s->_guardar())) << c.caso;
        ASSERT_EQ(host->updates.size(), 1u) << c.caso;
        const Json& u = host->updates[0];
        EXPECT_EQ(u["dueDate"], c.texto) << c.caso;
        // When the date is taken away the keys must be gone from the task sent; a null in their
        // place would fail.
        if (c.dueAt)
            EXPECT_EQ(u.value("dueAt", int64_t(0)), *c.dueAt) << c.caso;
        else
            EXPECT_FALSE(u.contains("dueAt")) << c.caso;
        // The fallback given to value() is the opposite of what is expected, so a missing key
        // cannot pass as a correct one.
        if (c.dueHasTime)
            EXPECT_EQ(u.value("dueHasTime", !*c.dueHasTime), *c.dueHasTime) << c.caso;
        else
            EXPECT_FALSE(u.contains("dueHasTime")) << c.caso;
        EXPECT_EQ(detalle(u["activityLog"][0]), QString::fromUtf8(c.frase)) << c.caso;
    }
}

TEST_F(SesionDeTareaTest, MananaPorFechaDeCalendario) {
    // At 23:30 on 29 March 2025 in Madrid the clocks move forward that night.
    ManualClock reloj(enMadrid(QDate(2025, 3, 29), QTime(23, 30)));
    // Built without the helper because it needs its own clock.
    auto s = SesionDeTarea::crear(tareaBase(), QStringLiteral("Caro"), host, reloj, kMadrid);
    s->entrarEnEdicion();
    s->elegirManana();
    // The 30th lasts 23 hours. Adding 24 hours to 23:30 on the 29th would give 00:30 on the 31st,
    // so tomorrow has to be found by the calendar.
    EXPECT_EQ(s->fecha().dia, QDate(2025, 3, 30));
    EXPECT_EQ(s->fecha().texto, QStringLiteral("Mañana"));
    // Picking the same day by date must give the same word as the shortcut.
    s->elegirDia(QDate(2025, 3, 30));
    EXPECT_EQ(s->fecha().texto, QStringLiteral("Mañana"));
}

TEST_F(SesionDeTareaTest, AvisoDeVencida) {
    Json tarea = tareaBase();
    tarea["dueDate"] = "19 Dic";
    // The end of the 19th is ten hours before the clock's now, so the task is overdue when it
    // opens.
    tarea["dueAt"] = enMadrid(QDate(2026, 12, 19), QTime(23, 59, 59, 999));
    auto s = abrir(tarea);
    EXPECT_TRUE(s->mostrarAvisoDeVencida());
    s->entrarEnEdicion();
    s->elegirManana();
    EXPECT_FALSE(s->mostrarAvisoDeVencida());  // until the change is saved
}

// ---- Subtasks ----

TEST_F(SesionDeTareaTest, SubtareasSeGuardanEnOrdenYUnFalloDeshaceSoloLoSuyo) {
    host->siempre.reset();
    auto s = abrir();
    // The tick is sent at once and shows on screen before the host has answered.
    s->_marcarSubtarea(0, true);
    s->_addSubtask(QStringLiteral("  Nafta "));
    EXPECT_EQ(host->updates.size(), 1u);  // the second waits for the first
    ASSERT_EQ(s->subtareas().size(), 2u);
    EXPECT_TRUE(s->subtareas()[0].hecha);
    host->responder(false);  // the tick is refused
    // The refusal itself sets the second store going, inside responder, so no waiting is needed
    // here.
    ASSERT_EQ(host->updates.size(), 2u);
    const Json& segundo = host->updates[1];
    ASSERT_EQ(segundo["checklist"].size(), 2u);
    // The second task is built after the refused tick was undone: the new subtask is in it and the
    // tick is not. Its title has lost the surrounding spaces.
    EXPECT_EQ(segundo["checklist"][0]["isDone"], false);
    EXPECT_EQ(segundo["checklist"][1]["title"], "Nafta");
    EXPECT_EQ(segundo["progress"], 0.0);
    EXPECT_EQ(detalle(segundo["activityLog"][0]), QStringLiteral("añadió subtarea \"Nafta\""));
    host->responder(true);
    EXPECT_EQ(s->subtareas(), (std::vector<SubtareaEditable>{{QStringLiteral("Llaves"), false, QString()},
                                                             {QStringLiteral("Nafta"), false, QString()}}));
    EXPECT_FALSE(s->_hayCambios());
    // The accepted store gives no notice; only the refused one does.
    EXPECT_EQ(titulosDeAvisos(), (std::vector<QString>{QStringLiteral("No se pudo guardar la subtarea")}));

    // A newer refusal after an older success undoes only the newer change.
    s->_marcarSubtarea(1, true);
    s->_marcarSubtarea(0, true);
    // The first answer belongs to the tick on "Nafta" and the second to the one on "Llaves", since
    // the answers go to the stores in the order they were made.
    host->responder(true);
    host->responder(false);
    EXPECT_TRUE(s->subtareas()[1].hecha);
    EXPECT_FALSE(s->subtareas()[0].hecha);
}

// A subtask stored while the fields' save waits for the host, and a save started while a
// subtask store waits: each starts from what the other stored, so neither sends the other's
// change back undone.
TEST_F(SesionDeTareaTest, SubtareasYGuardadoSeEsperanElUnoAlOtro) {
    host->siempre.reset();
    {
        auto s = abrir();
        s->entrarEnEdicion();
        s->ponerTitulo(QStringLiteral("Descargar"));
        auto guardado = s->_guardar();
        ASSERT_EQ(host->updates.size(), 1u);
        s->_marcarSubtarea(0, true);
        EXPECT_TRUE(s->subtareas()[0].hecha);  // it shows at once
        EXPECT_EQ(host->updates.size(), 1u);   // and is sent once the save is answered
        host->responder(true);
        EXPECT_TRUE(runTask(std::move(guardado)));
        ASSERT_EQ(host->updates.size(), 2u);
        // The subtask's task already carries the new title, so it was built from what the save had
        // stored and does not bring back the old one.
        EXPECT_EQ(host->updates[1]["title"], "Descargar");
        EXPECT_EQ(host->updates[1]["checklist"][0]["isDone"], true);
        // Answered so that no call is left in the queue, or the next block's first answer would go
        // to the wrong one.
        host->responder(true);
        EXPECT_FALSE(s->_hayCambios());
    }
    {
        auto s = abrir();
        s->entrarEnEdicion();
        s->_marcarSubtarea(0, true);
        // The host's list is not cleared between the blocks: two updates came from the first, the
        // tick here is at index 2 and the save will be at index 3.
        ASSERT_EQ(host->updates.size(), 3u);
        s->ponerTitulo(QStringLiteral("Cargar nafta"));
        auto guardado = s->_guardar();
        EXPECT_EQ(host->updates.size(), 3u);  // the save waits for the subtask's store
        host->responder(true);
        // The save is allowed to go on in a later turn of the event loop, so the test waits for
        // the update instead of expecting it at once.
        ASSERT_TRUE(waitUntil([&] { return host->updates.size() == 4u; }));
        const Json& campos = host->updates[3];
        EXPECT_EQ(campos["title"], "Cargar nafta");
        EXPECT_EQ(campos["checklist"][0]["isDone"], true);
        // In the save's log the rename is at index 0 and the tick's entry, the newest in the
        // earlier update, has moved to index 1.
        EXPECT_EQ(detalle(campos["activityLog"][1]), detalle(host->updates[2]["activityLog"][0]))
            << "the subtask's entry stays in the log the save sends";
        host->responder(true);
        EXPECT_TRUE(runTask(std::move(guardado)));
        EXPECT_FALSE(s->_hayCambios());
    }
}

TEST_F(SesionDeTareaTest, SubtareasSinEfectoYResponsables) {
    auto s = abrir();
    s->_addSubtask(QStringLiteral("   "));
    s->_asignarSubtarea(0, QStringLiteral("Nadie"));  // it has nobody: nothing to store
    EXPECT_TRUE(host->updates.empty());
    s->entrarEnEdicion();
    s->ponerTitulo(QStringLiteral("Título pendiente"));
    // Beto is not yet among the task's assignees, so giving him a subtask adds him there as well,
    // after Ana.
    s->_asignarSubtarea(0, QStringLiteral("Beto"));
    ASSERT_EQ(host->updates.size(), 1u);
    const Json& u = host->updates[0];
    EXPECT_EQ(u["assignees"], (Json{"Ana", "Beto"}));
    EXPECT_EQ(u["title"], "Cargar camión");  // the pending edit stays pending
    EXPECT_EQ(u["checklist"][0]["assignee"], "Beto");
    // One new entry and the original: Beto's joining the assignees gets no entry of its own.
    ASSERT_EQ(u["activityLog"].size(), 2u);
    EXPECT_EQ(detalle(u["activityLog"][0]), QStringLiteral("asignó a Beto en \"Llaves\""));
    EXPECT_EQ(s->responsables(), (QStringList{QStringLiteral("Ana"), QStringLiteral("Beto")}));
    // The new assignee is already stored and so is part of the base; just the title is left as a
    // pending change.
    EXPECT_EQ(s->_cambios(), (Json{{"title", "Título pendiente"}}));
    s->_asignarSubtarea(0, QStringLiteral("Nadie"));
    EXPECT_EQ(detalle(host->updates.back()["activityLog"][0]), QStringLiteral("removió responsable de \"Llaves\""));
}

// ---- Leaving ----

TEST_F(SesionDeTareaTest, SalirDeTodasLasTareasAbiertas) {
    // With no session open there is nothing to lose, and leaving is allowed.
    EXPECT_TRUE(runTask(SesionDeTarea::confirmarSalidaDeTarea()));
    auto vieja = abrir();
    auto nueva = abrir();
    auto preguntaVieja = std::make_shared<PreguntaFalsa>(EleccionAlSalir::descartar);
    auto preguntaNueva = std::make_shared<PreguntaFalsa>(EleccionAlSalir::seguirEditando);
    vieja->ponerPregunta(preguntaVieja);
    nueva->ponerPregunta(preguntaNueva);
    // Sessions without edits are passed over, so neither question is asked.
    EXPECT_FALSE(SesionDeTarea::hayTareaConCambiosSinGuardar());
    EXPECT_TRUE(runTask(SesionDeTarea::confirmarSalidaDeTarea()));  // nothing to ask
    EXPECT_EQ(preguntaVieja->veces + preguntaNueva->veces, 0);

    for (auto& s : {vieja, nueva}) {
        s->entrarEnEdicion();
        s->ponerNotas(QStringLiteral("cambio"));
    }
    EXPECT_TRUE(SesionDeTarea::hayTareaConCambiosSinGuardar());
    // Both sessions are dirty. A refusal to leave from one is enough to make the whole answer
    // false, and the older one keeps its edits unasked.
    EXPECT_FALSE(runTask(SesionDeTarea::confirmarSalidaDeTarea()));
    EXPECT_EQ(preguntaNueva->veces, 1);  // the newer one first; keeping on stops the walk
    EXPECT_EQ(preguntaVieja->veces, 0);

    preguntaNueva->eleccion = EleccionAlSalir::guardar;
    // Saving the newer one lets the walk go on to the older one, which discards. The newer is
    // asked a second time, since its edits were still there.
    EXPECT_TRUE(runTask(SesionDeTarea::confirmarSalidaDeTarea()));
    EXPECT_EQ(preguntaVieja->veces, 1);
    EXPECT_EQ(nueva->notas(), QStringLiteral("cambio"));             // saved
    EXPECT_EQ(vieja->notas(), QStringLiteral("Antes de las diez"));  // discarded
    EXPECT_FALSE(vieja->editando());
    EXPECT_FALSE(SesionDeTarea::hayTareaConCambiosSinGuardar());
}

TEST_F(SesionDeTareaTest, GuardarYSalirFueraDeEdicionNoHaceNada) {
    auto s = abrir();
    s->ponerNotas(QStringLiteral("x"));
    // Outside edit mode this counts as success, although the notes were changed, and the host is
    // not called.
    EXPECT_TRUE(runTask(s->_guardarYSalir()));
    EXPECT_TRUE(host->updates.empty());
}

// Assignees toggled in edit mode and an attachment removed: each writes its entry; the same
// member back at the same place is no change, at the end of a longer list it is one.
TEST_F(SesionDeTareaTest, ResponsablesYAdjuntosEscribenSusEntradas) {
    Json t = tareaBase();
    t["assignees"] = {"Ana", "Beto"};
    auto s = abrir(t);
    s->entrarEnEdicion();
    s->_toggleAssignee(QStringLiteral("Beto"));
    EXPECT_EQ(s->responsables(), QStringList{QStringLiteral("Ana")});
    s->_toggleAssignee(QStringLiteral("Beto"));
    EXPECT_FALSE(s->_hayCambios()) << "Beto is back where he was";
    // Ana is taken out and put back at the end, which turns Ana, Beto into Beto, Ana: the same
    // members in another order.
    s->_toggleAssignee(QStringLiteral("Ana"));
    s->_toggleAssignee(QStringLiteral("Ana"));
    EXPECT_EQ(s->responsables(), (QStringList{QStringLiteral("Beto"), QStringLiteral("Ana")}));
    EXPECT_TRUE(s->_hayCambios()) << "the order of the assignees counts";
    // The index counts the attachments without the photos, so 0 is "remito.pdf", although the
    // photo stands before it in the task.
    s->quitarAdjunto(0);
    QStringList frases;
    for (const auto& e : s->_activityLog()) frases << QString::fromStdString(e.value("details", ""));
    // The newest entry comes first. Beto's two entries remain even though his going and coming
    // back left no change; the sixth entry is the one the task came with.
    EXPECT_EQ(frases.mid(0, 5), (QStringList{QStringLiteral("eliminó el adjunto \"remito.pdf\""),
                                             QStringLiteral("asignó a Ana"), QStringLiteral("quitó a Ana"),
                                             QStringLiteral("asignó a Beto"), QStringLiteral("quitó a Beto")}));
    // A discard brings the attachment back and leaves no entry waiting.
    s->_descartar();
    EXPECT_EQ(s->adjuntos().size(), 1u);
    // What remains is the entry of the base task.
    EXPECT_EQ(s->_activityLog().size(), 1u);
}

}  // namespace
}  // namespace tolvan::test
