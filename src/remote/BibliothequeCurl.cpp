/*
 * Loads libcurl at run time with dlopen and fills the BibliothequeCurl table of function pointers
 * by symbol name. OuvreBibliothequeCurl rejects the library when a symbol is missing or its
 * version is below VersionMinimaleCurl; in that case it unloads the library and clears the table.
 * Curl() does this once per process under std::call_once, then runs curl_global_init. Every later
 * call returns the same table, or null together with the stored reason.
 */
#include "BibliothequeCurl.h"

#include <dlfcn.h>
#include <mutex>

bool OuvreBibliothequeCurl(const char *nom, BibliothequeCurl *f, QString *erreur)
{
    // RTLD_NOW resolves every symbol at load, so unresolved dependencies fail here. RTLD_LOCAL
    // keeps curl's symbols out of the global namespace of libraries loaded later.
    void *bibliotheque = ::dlopen(nom, RTLD_NOW | RTLD_LOCAL);
    if (!bibliotheque) {
        if (erreur)
            *erreur = QStringLiteral("the internet library %1 cannot be loaded: %2")
                          .arg(QString::fromLocal8Bit(nom), QString::fromLocal8Bit(::dlerror()));
        return false;
    }
    bool complete = true;
    QString manque;
    // Casts dlsym's void pointer to the member's own pointer type. Every symbol is still looked up
    // after a miss; manque keeps the last missing name.
    auto trouve = [&](auto &pointeur, const char *symbole) {
        pointeur = reinterpret_cast<std::remove_reference_t<decltype(pointeur)>>(::dlsym(bibliotheque, symbole));
        if (!pointeur) {
            complete = false;
            manque = QString::fromLatin1(symbole);
        }
    };
    trouve(f->global_init, "curl_global_init");
    trouve(f->easy_init, "curl_easy_init");
    trouve(f->easy_cleanup, "curl_easy_cleanup");
    trouve(f->easy_reset, "curl_easy_reset");
    trouve(f->easy_setopt, "curl_easy_setopt");
    trouve(f->easy_getinfo, "curl_easy_getinfo");
    trouve(f->easy_strerror, "curl_easy_strerror");
    trouve(f->multi_init, "curl_multi_init");
    trouve(f->multi_cleanup, "curl_multi_cleanup");
    trouve(f->multi_add_handle, "curl_multi_add_handle");
    trouve(f->multi_remove_handle, "curl_multi_remove_handle");
    trouve(f->multi_perform, "curl_multi_perform");
    trouve(f->multi_poll, "curl_multi_poll");
    trouve(f->multi_info_read, "curl_multi_info_read");
    trouve(f->slist_append, "curl_slist_append");
    trouve(f->slist_free_all, "curl_slist_free_all");
    trouve(f->version_info, "curl_version_info");
    // The version is queried only when all symbols were found, because otherwise version_info may
    // be null.
    if (complete) {
        const curl_version_info_data *version = f->version_info(CURLVERSION_NOW);
        if (!version || version->version_num < VersionMinimaleCurl) {
            complete = false;
            manque
                = QStringLiteral("version 7.85 (it is %1)")
                      .arg(version && version->version ? QString::fromLatin1(version->version) : QStringLiteral("?"));
        }
    }
    if (!complete) {
        if (erreur)
            *erreur = QStringLiteral("the internet library %1 is not usable: it lacks %2")
                          .arg(QString::fromLocal8Bit(nom), manque);
        ::dlclose(bibliotheque);
        *f = {};
    }
    return complete;
}

const BibliothequeCurl *Curl(QString *erreur)
{
    static BibliothequeCurl fonctions;
    static QString raison;
    static bool ouverte = false;
    static std::once_flag fait;
    // Runs once even with several threads. A failure is not retried; later calls get the same
    // reason.
    std::call_once(fait, [] {
        ouverte = OuvreBibliothequeCurl(NomBibliothequeCurl, &fonctions, &raison);
        // global_init runs only on a library that loaded fully; if it fails, the table is withheld
        // as well.
        if (ouverte && fonctions.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            ouverte = false;
            raison = QStringLiteral("the internet library %1 could not start").arg(QLatin1String(NomBibliothequeCurl));
        }
    });
    if (!ouverte && erreur)
        *erreur = raison;
    return ouverte ? &fonctions : nullptr;
}
