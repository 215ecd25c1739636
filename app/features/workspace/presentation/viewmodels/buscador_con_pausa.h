#pragma once

// The people search behind the find-people screen and the add-member dialog: it waits a pause
// (350 ms for the find-people screen, none for the add-member dialog) after the last change of
// the text before it asks, numbers every request and applies only the answer of the newest
// one, and tells a failed search apart from an empty answer.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers these pull in
#include "core/clock.h"
#include "core/json.h"
#include <qcoro/qcorotask.h>
#endif

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

// One user of a search answer, as the rows show it.
struct PersonaEncontrada {
    QString id;
    QString name;
    QString username;
    QString avatarUrl;

    static PersonaEncontrada deMapa(const Json& usuario);
    // The name a chat with this person takes: the name, else the username.
    QString nombreVisible() const { return name.isEmpty() ? username : name; }
};

// The error line of a search the server could not answer.
QString textoDeFalloDeBusqueda();

class BuscadorConPausa : public QObject {
    Q_OBJECT
public:
    static constexpr int64_t kPausaMs = 350;
    static constexpr int kMinimoDeLetras = 2;

    // Where the answers come from; a failed search throws.
    class Fuente {
    public:
        virtual ~Fuente() = default;
        virtual QCoro::Task<JsonList> buscar(QString texto) = 0;
    };

    // `pausaMs` 0: every change that leaves enough text asks at once.
    BuscadorConPausa(Fuente& fuente, Clock& clock, int64_t pausaMs = kPausaMs, QObject* parent = nullptr);
    ~BuscadorConPausa() override;

    // The text as typed: a short one empties the results at once; a longer one is searched
    // after the pause (as typed), unless it changes again first.
    void ponerTexto(const QString& texto);

    const QString& texto() const { return texto_; }
    // The trimmed text has the 2 characters a search needs.
    bool textoSuficiente() const;
    bool buscando() const { return buscando_; }
    const std::vector<PersonaEncontrada>& resultados() const { return resultados_; }
    // The text of the last search's failure; nothing after an answer.
    const std::optional<QString>& error() const { return error_; }
    // Requests started so far.
    int pedidos() const { return secuencia_; }

Q_SIGNALS:
    void cambiado();

private:
    void buscarAhora();
    QCoro::Task<void> buscar(int numero, QString texto);

    Fuente& fuente_;
    Clock& clock_;
    const int64_t pausaMs_;
    QString texto_;
    Timer pausa_;
    int secuencia_ = 0;  // the number of the newest request
    int vigente_ = 0;    // the request whose answer may still be applied
    bool buscando_ = false;
    std::vector<PersonaEncontrada> resultados_;
    std::optional<QString> error_;
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

// The controller's people search as a source.
class FuenteDelWorkspace : public BuscadorConPausa::Fuente {
public:
    explicit FuenteDelWorkspace(WorkspaceController& controller) : controller_(controller) {}
    QCoro::Task<JsonList> buscar(QString texto) override;

private:
    WorkspaceController& controller_;
};

}  // namespace tolvan
