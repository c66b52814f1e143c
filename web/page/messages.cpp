// SPDX-License-Identifier: MIT
// The page's messages: what a link was refused for, or what of it was not replayed. French, UTF-8
// (page.js reads them with UTF8ToString), one row per PageMessage; the arguments each row takes
// are those page.h lists beside its name.
#include "web/page/page.h"

#include <stdarg.h>
#include <stdio.h>

namespace {

const char *const messages[PAGE_MESSAGES] = {
    /* MESSAGE_NOT_NAME_VALUE */ "« %s » n'est pas de la forme nom=valeur.",
    /* MESSAGE_UNKNOWN_PARAMETER */
    "paramètre inconnu « %s » (le lien prend keys, from, dql, why et draw).",
    /* MESSAGE_GIVEN_TWICE */ "%s est donné deux fois.",
    /* MESSAGE_BAD_ESCAPE */ "%s : la valeur contient un échappement %% invalide.",
    /* MESSAGE_NOT_FINITE */ "%s : « %s » n'est pas un nombre fini.",
    /* MESSAGE_NOT_A_NUMBER */
    "%s : « %s » n'est pas un nombre (les décimales s'écrivent avec un point : 1.5).",
    /* MESSAGE_FROM_TOO_MANY */
    "from : plus de 7 valeurs ; il en faut 6 (les axes en degrés), ou 7 avec l'ouverture de la "
    "pince.",
    /* MESSAGE_FROM_TOO_FEW */
    "from : %d valeur%s ; il en faut 6 (les axes en degrés), ou 7 avec l'ouverture de la pince.",
    /* MESSAGE_DQL_BELOW_FLOOR */ "dql : « %s » est sous 0.5, le plus petit dQl du visualiseur.",
    /* MESSAGE_UNKNOWN_KEY */ "keys : « %s » n'est pas un nom de touche (touche %lld).",
    /* MESSAGE_BAD_COUNT */
    "keys : « %s » répète sa touche un nombre de fois qui n'est pas entre 1 et %d (touche %lld).",
    /* MESSAGE_TOO_MANY_KEYS */ "keys : plus de %lld touches ; un lien en rejoue au plus autant.",
    /* MESSAGE_ESCAPE */
    "keys : Échap (touche %lld) aurait arrêté le visualiseur ; les touches à partir de là ne sont "
    "pas rejouées.",
    /* MESSAGE_NOT_SWITCH */ "%s : « %s » n'est ni 0 ni 1.",
    /* MESSAGE_BAD_DRAW */
    "draw : « %s » n'est pas un dessin (velocity ou force, singular, axes, séparés par des "
    "virgules).",
};

char message[512];   // "" when nothing was refused or noted

}   // namespace

int messageSay(int id, ...)
{
    va_list args;
    va_start(args, id);
    vsnprintf(message, sizeof message, messages[id], args);
    va_end(args);
    return -1;
}

void messageClear()
{
    message[0] = '\0';
}

const char *pageMessage()
{
    return message;
}

const char *messageQuoted(char buf[QUOTED_SIZE], const char *s)
{
    static const QuoteForm page = {0, 32, '?'};   // the guillemets are the messages' own
    return valueQuoted(buf, s, &page);
}
