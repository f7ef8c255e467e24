# The job's last word: every row of every step in one table (also on the run's summary page when
# there is one), the answers that were only recorded included. Exits 1 when any row failed.
#
#   summary.ps1 -Logs DIR
param([Parameter(Mandatory)] [string] $Logs)
. (Join-Path $PSScriptRoot 'rows.ps1')
$rows = @(Read-Rows $Logs)
$failed = @($rows | Where-Object { $_.verdict -eq 'fail' })
$cell = { param($text) "$text".Replace('|', '\|').Replace("`r", '').Replace("`n", ' / ') }
$table = @('| step | check | verdict | answer | expected |', '|---|---|---|---|---|') +
         @($rows | ForEach-Object { "| $($_.step) | $(& $cell $_.name) | $($_.verdict) | $(& $cell $_.actual) | $(& $cell $_.expected) |" })
$table += ''
$table += "rows: $($rows.Count), failed: $($failed.Count), recorded only: $(@($rows | Where-Object { $_.verdict -eq 'recorded' }).Count)"
Set-Content -LiteralPath (Join-Path $Logs 'summary.md') -Value $table -Encoding utf8
if ($env:GITHUB_STEP_SUMMARY) { Add-Content -LiteralPath $env:GITHUB_STEP_SUMMARY -Value $table -Encoding utf8 }
$table | Write-Host
exit $(if ($failed.Count -eq 0 -and $rows.Count -gt 0) { 0 } else { 1 })
