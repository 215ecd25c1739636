#pragma once

// The rules of the two chat-filter dialogs, apart from their widgets: the name field's emoji
// insertion with its 30-character limit, which contacts the filter dialog lists and saves,
// and the working order of the order dialog.

#include "core/json.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

// A filter's name holds at most this many user-perceived characters.
inline constexpr int kMaximoDelNombreDeFiltro = 30;

// The result of the filter dialog: the trimmed name and the keys of the chosen contacts, in
// the order of the contact list the dialog was given.
struct DatosDeFiltro {
    QString nombre;
    QStringList miembros;
};

// The result of the order dialog.
struct BarraDeFiltros {
    QStringList orden;
    QSet<QString> borrar;  // own-filter ids, without "filtro:"
};

// A text field's value: its text and its selection (inicio == fin: a caret; -1: no caret).
struct ValorDeTexto {
    QString texto;
    int inicio = -1;
    int fin = -1;

    bool operator==(const ValorDeTexto&) const = default;
};

// User-perceived characters (grapheme clusters) of a text.
int contarCaracteres(const QString& texto);

// The emoji put in place of the selection (at the end without a caret), with the caret right
// after it; nothing when the name would pass kMaximoDelNombreDeFiltro characters.
std::optional<ValorDeTexto> insertarEnNombre(const ValorDeTexto& valor, const QString& emoji);

// A contact as the filter dialog shows it.
struct ContactoDeFiltro {
    QString clave;  // its id, or its name when the id is empty
    QString name;
    QString username;
    QString avatarUrl;
    QString info;
};

// `_contactosParaFiltro`: the controller's contacts, in its order.
std::vector<ContactoDeFiltro> contactosParaFiltro(const std::vector<Json>& contactos);
std::vector<ContactoDeFiltro> contactosParaFiltro(const WorkspaceController& controller);

// One of the user's own filters, as the filter bar edits it.
struct FiltroPropio {
    QString id;
    QString nombre;
    QStringList miembros;  // the member ids, in the filter's order
};
// The user's own filter under that bar key ("filtro:" and its id), or nothing.
std::optional<FiltroPropio> filtroPropio(const WorkspaceController& controller, const QString& clave);

// The indexes of the contacts the list shows for a search: all of them for an empty one, else
// those whose name, or else user name, holds it (case ignored); sorted by name in lower case.
std::vector<int> contactosListados(const std::vector<ContactoDeFiltro>& contactos, const QString& busqueda);

// "Elegí al menos uno", "1 elegido", "3 elegidos".
QString textoDeElegidos(int cantidad);

// Whether the save button is enabled.
bool puedeGuardarFiltro(const QString& nombre, const QStringList& elegidos);

// The keys saved: those of the given contacts that are chosen, in the contacts' order. A
// chosen key that belongs to no contact is dropped.
QStringList miembrosAGuardar(const std::vector<ContactoDeFiltro>& contactos, const QStringList& elegidos);

// The order dialog's working copy of the bar keys ("Todos" is never among them).
class OrdenDeFiltros {
public:
    explicit OrdenDeFiltros(QStringList claves) : orden_(std::move(claves)) {}

    const QStringList& orden() const { return orden_; }
    const QStringList& aBorrar() const { return aBorrar_; }
    // The app's entries ("no_leidos", then "grupos") not in the bar.
    QStringList paraVolverAPoner() const;

    // A drag from index i to index j (j counted before the removal, as list views report it).
    void mover(int desde, int hasta);
    // Off the bar; an own filter is also marked for deletion.
    void quitar(const QString& clave);
    // An app entry back, at the end.
    void poner(const QString& clave);
    // An own filter no longer to delete, back at the end.
    void deshacer(const QString& clave);
    BarraDeFiltros resultado() const;

    static bool esPropio(const QString& clave) { return clave.startsWith(QLatin1String("filtro:")); }

private:
    QStringList orden_;
    QStringList aBorrar_;
};

}  // namespace tolvan
