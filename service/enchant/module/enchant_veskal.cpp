// enchant_veskal: the Enchant provider that hands the languages of the spelling service
// (VexOSX) to every application that checks spelling through Enchant. Enchant loads it from
// its module folder and calls init_enchant_provider; nothing here may throw into the caller.
#include <enchant-provider.h>
#include <glib.h>

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/enchant/dictionary.hpp"

namespace {

using VexOSX::enchant::dictionary;

// Valid only for a dictionary made by request_dict(), which puts the object into user_data.
dictionary& of(EnchantDict* me) { return *static_cast<dictionary*>(me->user_data); }

std::string_view word_of(const char* word, size_t len) { return {word, len}; }

// A list as Enchant frees it (g_strfreev).
char** string_list(const std::vector<std::string>& items, size_t* count) {
  // One more slot than items, zeroed, gives the closing null that g_strfreev looks for; an empty
  // list is just that null.
  char** list = g_new0(char*, items.size() + 1);
  for (std::size_t i = 0; i < items.size(); ++i)
    list[i] = g_strndup(items[i].data(), items[i].size());
  *count = items.size();
  return list;
}

constexpr const char* no_answer = "the spelling service Veskal does not answer";

// Returns 0 for a correct word, 1 for a misspelled one and -1 for an error. No answer and an
// exception both end in the error below, so an unreachable service never passes a word as correct.
int check(EnchantDict* me, const char* const word, size_t len) {
  try {
    if (const std::optional<bool> wrong = of(me).misspelled(word_of(word, len)))
      return *wrong ? 1 : 0;
  } catch (const std::exception&) {}
  enchant_dict_set_error(me, no_answer);
  return -1;
}

char** suggest(EnchantDict* me, const char* const word, size_t len, size_t* out_n_suggs) {
  *out_n_suggs = 0;
  try {
    // No answer and an empty list of guesses look the same to the caller: null with a count of 0.
    if (const auto guesses = of(me).suggest(word_of(word, len)); guesses && !guesses->empty())
      return string_list(*guesses, out_n_suggs);
  } catch (const std::exception&) {}
  return nullptr;
}

void add_to_personal(EnchantDict* me, const char* const word, size_t len) {
  try {
    // The result is dropped, as this callback returns nothing. The word is accepted by later
    // checks of this dictionary even if the service did not take it.
    of(me).learn(word_of(word, len));
  } catch (const std::exception&) {}
}

void add_to_session(EnchantDict* me, const char* const word, size_t len) {
  try {
    of(me).add_to_session(word_of(word, len));
  } catch (const std::exception&) {}
}

void add_to_exclude(EnchantDict* me, const char* const word, size_t len) {
  try {
    of(me).forget(word_of(word, len));
  } catch (const std::exception&) {}
}

// Asks the service anew on every call, so the result follows a service that starts or stops while
// the application runs.
std::optional<std::string> serving(const char* tag) {
  return VexOSX::enchant::serving_language(tag, VexOSX::enchant::offered_languages());
}

EnchantDict* request_dict(EnchantProvider*, const char* const tag) {
  try {
    const std::optional<std::string> language = serving(tag);
    if (!language) return nullptr;
    // Made with the offered tag, not the requested one: a request for "sl_SI" may get a dictionary
    // for "sl".
    auto speller = std::make_unique<dictionary>(*language);
    EnchantDict* dict = g_new0(EnchantDict, 1);
    // From here the EnchantDict owns the object, until dispose_dict() deletes it.
    dict->user_data = speller.release();
    dict->check = check;
    dict->suggest = suggest;
    dict->add_to_personal = add_to_personal;
    dict->add_to_session = add_to_session;
    dict->add_to_exclude = add_to_exclude;
    return dict;
  } catch (const std::exception&) {
    return nullptr;
  }
}

void dispose_dict(EnchantProvider*, EnchantDict* dict) {
  // The cast is needed for the destructor to run, which also closes the connection; the struct
  // came from GLib and goes back with g_free.
  delete static_cast<dictionary*>(dict->user_data);
  g_free(dict);
}

int dictionary_exists(EnchantProvider*, const char* const tag) {
  try {
    return serving(tag) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

char** list_dicts(EnchantProvider*, size_t* out_n_dicts) {
  *out_n_dicts = 0;
  try {
    return string_list(VexOSX::enchant::offered_languages(), out_n_dicts);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The name used in Enchant's ordering file, as in "sl:veskal,hunspell"; changing it would break
// such entries.
const char* identify(EnchantProvider*) { return "veskal"; }

const char* describe(EnchantProvider*) { return "Veskal Provider"; }

void dispose(EnchantProvider* me) { g_free(me); }

}  // namespace

// Enchant looks this function up by its plain name, hence C linkage and default visibility.
extern "C" __attribute__((visibility("default"))) EnchantProvider* init_enchant_provider(void) {
  // Zeroed, so callbacks not set below stay null.
  EnchantProvider* provider = g_new0(EnchantProvider, 1);
  provider->dispose = dispose;
  provider->request_dict = request_dict;
  provider->dispose_dict = dispose_dict;
  provider->dictionary_exists = dictionary_exists;
  provider->identify = identify;
  provider->describe = describe;
  provider->list_dicts = list_dicts;
  return provider;
}
