-- wrk script: score posts, each thread walking its own share of the benchmark's
-- accounts so that no account goes past its six posts a minute.
dofile("pace.lua")
dofile("accounts.lua")

function request()
  local counter, token = nextAccount()
  local body = '{"total":' .. (counter * 10) .. ',"seenReset":0}'
  return wrk.format("POST", "/api/app/clicker",
    { ["Authorization"] = "Bearer " .. token, ["Content-Type"] = "application/json" }, body)
end
