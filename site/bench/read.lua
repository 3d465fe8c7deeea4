-- wrk script: leaderboard reads, each with another account's token.
dofile("pace.lua")
dofile("accounts.lua")

function request()
  local _, token = nextAccount()
  return wrk.format("GET", "/api/app/clicker",
    { ["Authorization"] = "Bearer " .. token, ["Content-Type"] = "application/json" })
end
