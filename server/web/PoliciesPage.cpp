// The privacy policy the game's "Políticas" link opens. Kept in step with what the game and
// this service really do with a player's data.
#include "server/web/WebService.h"

namespace server {

// Hands out one fixed HTML page, in Portuguese, held as a single string for the life of the
// process. Nothing is read from disk and no request data is put in, so each call gives the same
// bytes. Title, style and text all sit in that string and it links no other file, so a browser
// needs no second request to show it. An edit to the text reaches readers only after a rebuild and
// a restart.
const std::string& WebService::PoliciesPage() {
  // Built on the first call; the language makes that initialisation run once even when several
  // threads ask together. The raw literal starts right at the doctype, with no blank line before
  // it, and ends at the first closing parenthesis directly followed by a double quote, so the page
  // text must never hold that pair. The quoted examples in section 2 are fine, as there the quote
  // comes before the parenthesis. Section 8 promises an updated date, so a change of the text has
  // to change the footer too.
  static const std::string kPage = R"(<!DOCTYPE html>
<html lang="pt-BR">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Corvantel — Política de Privacidade</title>
<style>
body { font-family: "DejaVu Sans", Arial, sans-serif; max-width: 46em; margin: 2em auto;
       padding: 0 1em; line-height: 1.5; color: #1d1d1f; background: #fafafa; }
h1 { font-size: 1.6em; } h2 { font-size: 1.15em; margin-top: 1.6em; }
footer { margin-top: 2.5em; font-size: 0.9em; color: #555; }
</style>
</head>
<body>
<h1>Política de Privacidade do Corvantel</h1>
<p>Esta página explica quais dados o jogo Corvantel e os seus servidores usam, para quê, e
o que você pode fazer a respeito. Vale para o jogo e para este serviço.</p>

<h2>1. O que fica no seu aparelho</h2>
<p>O seu perfil, as suas moedas e rubis, a sua garagem, a pintura e as rodas de cada carro, os
códigos que você já resgatou e as suas preferências (qualidade gráfica, música) são guardados
apenas no seu aparelho, na pasta de dados do jogo. Nada disso é enviado para nós. Apagar essa
pasta ou desinstalar o jogo apaga esses dados.</p>
<p>O jogo usa um identificador do aparelho para embaralhar os arquivos salvos e para formar o
seu nome de visitante. No computador esse identificador é derivado, com uma chave própria do
jogo, do identificador da máquina; o identificador original não sai do aparelho.</p>

<h2>2. Códigos de resgate</h2>
<p>Quando você resgata um código, o jogo envia a este serviço somente o texto do código. O
serviço responde com as moedas do código ou diz que ele não existe, e desconta um uso do
código. Não pedimos nem guardamos o seu nome, e-mail, identificador ou endereço.</p>
<p>O registro de acesso do serviço anota apenas a data e hora, qual página foi pedida e o
resultado (por exemplo, "pago" ou "não encontrado"). Ele não anota o código, o seu endereço
IP nem qualquer outro dado que identifique você.</p>

<h2>3. Salas online</h2>
<p>Se você entrar numa sala online, o servidor de salas repassa aos outros jogadores da mesma
sala a posição e a aparência do seu carro enquanto você estiver conectado. O servidor não
guarda esses dados depois que você sai. A lista de salas mostra só o nome de cada sala e
quantos jogadores ela tem.</p>

<h2>4. Login</h2>
<p>Você pode jogar como visitante, sem conta. Se escolher entrar com uma rede social, o jogo
recebe o seu nome, o seu identificador nessa rede e a sua foto de perfil, e os mostra no menu.
Esses dados ficam na memória só enquanto o jogo está aberto; não são gravados nem enviados
para nós.</p>

<h2>5. Anúncios</h2>
<p>O jogo mostra anúncios. Na versão para celulares, a rede de anúncios pode usar o
identificador de publicidade do aparelho conforme a política dela e as permissões que você
deu no sistema. Na versão para computador os anúncios são exibidos pelo próprio jogo e nenhum
dado é enviado a terceiros.</p>

<h2>6. Crianças</h2>
<p>Não coletamos conscientemente dados de crianças. Como o jogo não pede dados pessoais para
jogar, uma criança pode jogar como visitante sem fornecer nenhum.</p>

<h2>7. Os seus direitos</h2>
<p>Você pode pedir informações sobre os dados tratados, a correção ou a exclusão deles, nos
termos da Lei Geral de Proteção de Dados (Lei nº 13.709/2018). Como quase tudo fica no seu
aparelho, na maior parte dos casos basta apagar os dados do jogo.</p>

<h2>8. Mudanças nesta política</h2>
<p>Se esta política mudar, a nova versão será publicada nesta mesma página, com a data
abaixo atualizada.</p>

<footer>
<p>Dúvidas sobre privacidade: escreva para a equipe do Corvantel pelo endereço de contato
informado na página do jogo na loja de aplicativos.</p>
<p>Última atualização: 1º de junho de 2025.</p>
</footer>
</body>
</html>
)";
  // The caller gets a reference to the static string, not a copy. It stays valid until statics are
  // destroyed at exit, and being const it can be read from several threads without a lock.
  return kPage;
}

}  // namespace server
