#pragma once

#include <QString>

#include <curl/curl.h>

// The libcurl functions the internet transfers use, looked up in the
// library the first time a transfer needs them rather than linked at the
// program's start: libcurl brings two dozen libraries of its own (TLS,
// Kerberos, LDAP, SSH ...) whose loading was a third of the time the
// program takes to reach its first window, and most sessions on site never
// go on the internet.
struct BibliothequeCurl {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_reset) easy_reset = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_version_info) version_info = nullptr;
};

// The oldest libcurl the transfers accept: 7.85 knows the protocol lists
// (CURLOPT_PROTOCOLS_STR) that keep a transfer, and its redirections, to
// the protocols it is meant for; an older one would ignore them.
inline constexpr unsigned VersionMinimaleCurl = 0x075500;

// The library installed with the program (libcurl4).
inline constexpr char NomBibliothequeCurl[] = "libcurl.so.4";

// Opens the library of that name and finds every function; false, with
// the reason in *erreur, when it cannot be opened, lacks one or is older
// than VersionMinimaleCurl. The library stays loaded.
bool OuvreBibliothequeCurl(const char *nom, BibliothequeCurl *fonctions, QString *erreur);

// NomBibliothequeCurl opened once for the process (any thread) and
// curl_global_init done; nullptr when it cannot be, with the reason in
// *erreur.
const BibliothequeCurl *Curl(QString *erreur = nullptr);
