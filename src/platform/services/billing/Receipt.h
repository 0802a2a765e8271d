#pragma once

// Signed purchase receipts. A receipt names the product, the transaction, the
// time and the state, and carries an Ed25519 signature over exactly those
// fields as written, so the game can tell a receipt of its store from one
// that was made up or changed.

#include <optional>
#include <string>
#include <string_view>

namespace platform::billing {

struct ReceiptPayload {
  std::string product;
  std::string transactionId;
  std::string time;
  std::string state;
};

// An Ed25519 key pair in PEM form.
struct SigningKey {
  std::string privatePem;
  std::string publicPem;
};

SigningKey NewSigningKey();
// The public half of a private key; nullopt when the text is no such key.
std::optional<std::string> PublicPemOf(std::string_view privatePem);

// The receipt's text (JSON); nullopt when the key cannot sign.
std::optional<std::string> SignReceipt(const ReceiptPayload& payload, std::string_view privatePem);
// The payload when the receipt is well formed and its signature verifies with
// the public key; nullopt for anything else.
std::optional<ReceiptPayload> VerifyReceipt(std::string_view receipt, std::string_view publicPem);

}  // namespace platform::billing
