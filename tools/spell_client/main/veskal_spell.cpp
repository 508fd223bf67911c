// veskal-spell: sends one request to the spelling service and prints its answer.
//
//   veskal-spell '{"method":"suggestGuesses","word":"crkovalnik","language":"sl"}'
//   echo '{"method":...}' | veskal-spell
//
// Exit status 0 for an answer, 1 for an error answer, 2 when the service cannot be reached.
#include <iostream>
#include <iterator>
#include <string>

#include "platx/spell_server.hpp"
#include "tools/spell_client/spell_client.hpp"

int main(int argc, char** argv) {
  std::string request;
  if (argc > 2 ||
      (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
    std::cerr
        << "usage: veskal-spell [REQUEST]   (the JSON request, else read from standard input)\n";
    return 2;
  }
  if (argc == 2) {
    request = argv[1];
  } else {
    request.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  while (!request.empty() && (request.back() == '\n' || request.back() == '\r')) request.pop_back();
  try {
    spell_client::connection service(platx::spell::socket_path());
    const std::string answer = service.ask(request);
    std::cout << answer << '\n';
    return answer.rfind("{\"error\"", 0) == 0 ? 1 : 0;
  } catch (const std::exception& e) {
    std::cerr << "veskal-spell: " << e.what() << '\n';
    return 2;
  }
}
